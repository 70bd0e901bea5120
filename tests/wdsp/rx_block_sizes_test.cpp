// Receive channels whose caller's block is not the DSP block's input: every
// call gives exactly in_size x out_rate / in_rate pairs (and writes no
// further), the chain runs at the DSP rate the caller asked for (a 1 kHz
// USB tone comes out at 1 kHz, at the level of a channel whose blocks
// match), and the pass-band edges sit where RXASetPassband put them.
#include "signal_helpers.h"
#include "wdsp/rx_block_buffer.h"

#include <gtest/gtest.h>

namespace {

struct BlockCase {
    const char *name;
    int in_size, in_rate, dsp_size, dsp_rate, out_rate;
    int per_call;  // audio pairs each call gives
    int lead;      // silent pairs the buffering adds at the start
};

void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }

const BlockCase kCases[] = {
    {"matching192k", 4096, 192000, 1024, 48000, 48000, 1024, 0},
    {"in384k_dsp1024at48k", 4096, 384000, 1024, 48000, 48000, 512, 512},
    {"in192k_2048_dsp1024at48k", 2048, 192000, 1024, 48000, 48000, 512, 512},
    {"in384k_16384_dsp1024at48k", 16384, 384000, 1024, 48000, 48000, 2048, 0},
    {"in192k_dsp1024at96k", 4096, 192000, 1024, 96000, 48000, 1024, 0},
    {"in96k_1000_dsp1024at48k", 1000, 96000, 1024, 48000, 48000, 500, 1020},
    {"in48k_256_dsp1024at48k", 256, 48000, 1024, 48000, 48000, 256, 768},
};

class RxBlockSizes : public ::testing::TestWithParam<BlockCase> {};

// The caller's buffer holds exactly its pairs, and a canary after them.
TEST_P(RxBlockSizes, EveryCallGivesExactlyItsPairsFromTheFirstOn)
{
    const BlockCase c = GetParam();
    OpenChannel(0, c.in_size, c.dsp_size, c.in_rate, c.dsp_rate, c.out_rate, 0, 0, 0.01, 0.025, 0.0, 0.01, 1);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetChannelState(0, 1, 0);
    constexpr size_t kCanary = 64;
    const size_t pairs = static_cast<size_t>(c.per_call);
    std::vector<double> in(2 * static_cast<size_t>(c.in_size)), out(2 * pairs + kCanary);
    sig::Source src = sig::tone(1000.0, 0.01, c.in_rate);
    long next = 0;
    for (int b = 0; b < 40; ++b) {
        std::fill(out.begin(), out.end(), std::nan(""));
        sig::fill_qi(in, src, next);
        int error = -5;
        fexchange0(0, in.data(), out.data(), &error);
        ASSERT_EQ(error, 0) << "call " << b;
        for (size_t k = 0; k < 2 * pairs; ++k)
            ASSERT_TRUE(std::isfinite(out[k])) << "call " << b << " pair " << k / 2;
        for (size_t k = 2 * pairs; k < out.size(); ++k)
            ASSERT_TRUE(std::isnan(out[k])) << "call " << b << " wrote past the block at " << k;
    }
    CloseChannel(0);
}

TEST_P(RxBlockSizes, BufferingAddsOnlyTheLeastDelay)
{
    const BlockCase c = GetParam();
    const wdsp::ChannelSizes sizes{c.in_size, c.in_rate, c.dsp_size, c.dsp_rate, 0, c.out_rate};
    if (wdsp::RxBlockBuffer::blocks_match(sizes)) {
        EXPECT_EQ(c.lead, 0) << "a matching channel runs its chain on the caller's block";
        return;
    }
    wdsp::RxBlockBuffer blocks(sizes);
    EXPECT_TRUE(blocks.exact());
    EXPECT_EQ(wdsp::RxBlockBuffer::call_output(sizes), c.per_call);
    EXPECT_EQ(blocks.lead(), c.lead);
}

// USB with the AGC off, so the chain is linear: 0.8 s of one tone.
sig::Audio usb_audio(const BlockCase &c, double low, double high, double tone_hz)
{
    sig::restore_rx_defaults(0);
    OpenChannel(0, c.in_size, c.dsp_size, c.in_rate, c.dsp_rate, c.out_rate, 0, 0, 0.01, 0.025, 0.0, 0.01, 1);
    SetRXAMode(0, 1);
    RXASetNC(0, 2048);
    RXASetPassband(0, low, high);
    SetRXAShiftRun(0, 0);
    SetRXAAGCMode(0, 0);
    SetChannelState(0, 1, 0);
    const int blocks = static_cast<int>(std::ceil(0.8 * c.in_rate / c.in_size));
    long next = 0;
    sig::Audio a = sig::run_channel(0, c.in_size, c.per_call, sig::tone(tone_hz, 0.01, c.in_rate), blocks, next);
    CloseChannel(0);
    return a;
}

double level(const sig::Audio &a, double freq, int rate)
{
    return sig::tone_amplitude(a.left, rate, freq, static_cast<size_t>(0.3 * rate), static_cast<size_t>(0.7 * rate));
}

const BlockCase &matching() { return kCases[0]; }

TEST_P(RxBlockSizes, OneKilohertzToneAtOneKilohertzAndTheMatchingLevel)
{
    const BlockCase c = GetParam();
    const double reference = level(usb_audio(matching(), 150, 2850, 1000.0), 1000.0, matching().out_rate);
    ASSERT_GT(reference, 1e-3);
    const sig::Audio a = usb_audio(c, 150, 2850, 1000.0);
    const double at_1k = level(a, 1000.0, c.out_rate);
    EXPECT_NEAR(sig::db(at_1k / reference), 0.0, 0.5);
    EXPECT_LT(sig::db(level(a, 500.0, c.out_rate) / at_1k), -60.0) << "tone at half its frequency";
    EXPECT_LT(sig::db(level(a, 2000.0, c.out_rate) / at_1k), -60.0) << "tone at twice its frequency";
}

// Pass-band 500..2000 Hz: tones 200 Hz inside either edge pass as 1 kHz does,
// tones 300 Hz outside are far down.
TEST_P(RxBlockSizes, PassbandEdgesWhereTheyWereSet)
{
    const BlockCase c = GetParam();
    auto gain = [&](double f) { return level(usb_audio(c, 500, 2000, f), f, c.out_rate); };
    const double mid = gain(1000.0);
    ASSERT_GT(mid, 1e-3);
    EXPECT_NEAR(sig::db(gain(700.0) / mid), 0.0, 0.5) << "inside the low edge";
    EXPECT_NEAR(sig::db(gain(1800.0) / mid), 0.0, 0.5) << "inside the high edge";
    EXPECT_LT(sig::db(gain(200.0) / mid), -40.0) << "below the low edge";
    EXPECT_LT(sig::db(gain(2300.0) / mid), -40.0) << "above the high edge";
}

INSTANTIATE_TEST_SUITE_P(SetUps, RxBlockSizes, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Sizes that do not divide evenly still give exactly the caller's pairs.
TEST(RxBlockSizesUneven, CountsHoldWhereSizesDoNotDivide)
{
    const BlockCase c{"in250k_dsp1024at48k", 4096, 250000, 1024, 48000, 48000, 786, 0};
    const wdsp::ChannelSizes sizes{c.in_size, c.in_rate, c.dsp_size, c.dsp_rate, 0, c.out_rate};
    ASSERT_FALSE(wdsp::RxBlockBuffer::blocks_match(sizes));
    EXPECT_FALSE(wdsp::RxBlockBuffer(sizes).exact());
    const sig::Audio a = usb_audio(c, 150, 2850, 1000.0);
    EXPECT_EQ(a.left.size(), static_cast<size_t>(786) * static_cast<size_t>(std::ceil(0.8 * 250000 / 4096)));
    EXPECT_GT(level(a, 1000.0, c.out_rate), 1e-3);
}

}  // namespace
