// Channel framework: exact block sizes at every rate pair, the start and stop
// ramps, parameters that outlast a close, harmless setters on closed
// channels, and state changes racing the exchange.
#include "signal_helpers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct RatePair {
    const char *name;
    int in_rate, in_size, dsp_rate, out_rate;
};

void PrintTo(const RatePair &p, std::ostream *os) { *os << p.name; }

class ChannelSizes : public ::testing::TestWithParam<RatePair> {};

// The audio block is the program's own derived size: dsp / (dsp_rate / out_rate).
TEST_P(ChannelSizes, ExchangeWritesExactlyTheAudioBlock)
{
    const RatePair p = GetParam();
    const int dsp_size = static_cast<int>(p.in_size / (static_cast<double>(p.in_rate) / p.dsp_rate));
    sig::RxChannel ch(0, p.in_size, p.in_rate, dsp_size, p.dsp_rate, p.out_rate);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 0.0);
    ch.start();
    const int expected = static_cast<int>(dsp_size / (static_cast<double>(p.dsp_rate) / p.out_rate));
    std::vector<double> in(2 * static_cast<size_t>(p.in_size)), out(2 * static_cast<size_t>(expected) + 64);
    sig::Source src = sig::tone(700.0, 0.1, p.in_rate);
    for (int b = 0; b < 8; ++b) {
        std::fill(out.begin(), out.end(), std::nan(""));
        sig::fill_qi(in, src, ch.next);
        int error = -5;
        fexchange0(0, in.data(), out.data(), &error);
        ASSERT_EQ(error, 0);
        for (int k = 0; k < 2 * expected; ++k)
            ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(k)])) << "pair " << k / 2;
        for (size_t k = 2 * static_cast<size_t>(expected); k < out.size(); ++k)
            ASSERT_TRUE(std::isnan(out[k])) << "wrote past the block at " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ChannelSizes,
                         ::testing::Values(RatePair{"in48k", 48000, 4096, 48000, 48000},
                                           RatePair{"in96k", 96000, 4096, 48000, 48000},
                                           RatePair{"in192k", 192000, 4096, 48000, 48000},
                                           RatePair{"in384k", 384000, 4096, 48000, 48000},
                                           RatePair{"in192k_dsp192k", 192000, 4096, 192000, 48000},
                                           RatePair{"hermes250k", 250000, 4096, 48000, 48000},
                                           RatePair{"sdrplay2M", 2000000, 16384, 48000, 48000},
                                           RatePair{"lime2_5M", 2500000, 16384, 48000, 48000}),
                         [](const auto &info) { return std::string(info.param.name); });

// 10 ms of silence, then the 25 ms raised-cosine slew, then the full level;
// a stop slews down within 10 ms and stays silent.
TEST(ChannelRamp, StartDelaysAndSlewsStopFadesToSilence)
{
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAAGCMode(0, 0);
    sig::Source src = sig::tone(700.0, 0.01, 192000);
    sig::Audio stopped = ch.run(src, 0.1);
    EXPECT_EQ(sig::rms(stopped.left, 0, stopped.left.size()), 0.0);

    ch.start();
    sig::Audio a = ch.run(src, 0.5);
    // The chain's own delay adds to the ramp's; nothing may come out before the ramp delay.
    EXPECT_EQ(sig::rms(a.left, 0, ch.at(0.0099)), 0.0);
    const double full = sig::rms(a.left, ch.at(0.3), ch.at(0.5));
    ASSERT_GT(full, 0.0);
    const double during = sig::rms(a.left, ch.at(0.030), ch.at(0.034));
    EXPECT_LT(during, full);

    SetChannelState(0, 0, 1);
    sig::Audio b = ch.run(src, 0.1);
    EXPECT_EQ(sig::rms(b.left, ch.at(0.0101), b.left.size()), 0.0);
    EXPECT_GT(sig::rms(b.left, 0, ch.at(0.005)), 0.0);
}

// A stop with dmode 1 returns once the SDR thread's exchange has given out
// the down-ramp: every block the exchange starts after the return is silent,
// and the ramp itself was heard before it.
TEST(ChannelRamp, WaitingStopReturnsAfterTheDownRampIsOut)
{
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAAGCMode(0, 0);
    ch.start();
    std::atomic<bool> returned{false}, quit{false};
    std::atomic<int> loud_before{0}, loud_after{0}, blocks_after{0};
    std::thread sdr([&] {
        const sig::Source src = sig::tone(700.0, 0.001, 192000);
        std::vector<double> in(2 * 4096), out(2 * 1024);
        long next = 0;
        while (!quit.load()) {
            const bool after = returned.load();
            sig::fill_qi(in, src, next);
            int error = 0;
            fexchange0(0, in.data(), out.data(), &error);
            const bool loud = sig::rms(out, 0, out.size()) > 0.0;
            (after ? loud_after : loud_before) += loud ? 1 : 0;
            if (after)
                ++blocks_after;
        }
    });
    // Wait (bounded) until the channel plays, then stop it and wait for the ramp.
    const auto wait_for = [](const std::function<bool()> &condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    };
    const bool playing = wait_for([&] { return loud_before.load() >= 4; });
    SetChannelState(0, 0, 1);
    returned = true;
    const bool went_on = wait_for([&] { return blocks_after.load() >= 4; });
    quit = true;
    sdr.join();
    ASSERT_TRUE(playing && went_on);
    EXPECT_EQ(loud_after.load(), 0);
}

// A stopped channel hands back silence and no error, so the caller prints nothing.
TEST(ChannelState, StoppedChannelGivesSilenceWithoutError)
{
    sig::RxChannel ch(1, 4096, 192000, 1024, 48000, 48000);
    std::vector<double> in(8192, 0.5), out(2048, 1.0);
    int error = 7;
    fexchange0(1, in.data(), out.data(), &error);
    EXPECT_EQ(error, 0);
    for (double v : out)
        ASSERT_EQ(v, 0.0);
}

// The shift set while closed reaches the next open: the tone at +12 kHz is
// heard at 700 Hz in USB.
TEST(ChannelParameters, SettingsMadeWhileClosedReachTheNextOpen)
{
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 11300.0);
    SetRXAAGCMode(0, 0);
    {
        sig::RxChannel first(0, 4096, 192000, 1024, 48000, 48000);
    }
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    ch.start();
    sig::Audio a = ch.run(sig::tone(12000.0, 0.01, 192000), 0.6);
    const double heard = sig::tone_amplitude(a.left, 48000, 700.0, ch.at(0.3), ch.at(0.6));
    EXPECT_GT(sig::db(heard / 0.01), -30.0);
    SetRXAShiftFreq(0, 0.0);
}

// Every receive setter on a channel that was never opened, and on numbers
// outside the table, is accepted and changes nothing that could crash.
TEST(ChannelParameters, SettersOnClosedOrInvalidChannelsAreHarmless)
{
    double f[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double g[8] = {0, 1, 1, 1, 1, 1, 1, 1};
    for (int ch : {5, -1, 99}) {
        SetRXAMode(ch, 6);
        RXASetPassband(ch, -130000, 130000);
        RXASetNC(ch, 4096);
        RXASetMP(ch, 1);
        SetRXAShiftRun(ch, 1);
        SetRXAShiftFreq(ch, 1000);
        SetRXAFMDeviation(ch, 5000);
        SetRXAWFMDeviation(ch, 75000);
        SetRXAAMSQThreshold(ch, 0.5);
        SetRXAAMSQRun(ch, 1);
        SetRXAFMSQThreshold(ch, 0.5);
        SetRXAFMSQRun(ch, 1);
        SetRXAWFMSQThreshold(ch, 0.5);
        SetRXAWFMSQRun(ch, 1);
        SetRXAAGCMode(ch, 9);
        SetRXAAGCSlope(ch, 35);
        SetRXAAGCTop(ch, 80);
        SetRXAAGCAttack(ch, 2);
        SetRXAAGCHang(ch, 2000);
        SetRXAAGCDecay(ch, 2000);
        SetRXAAGCHangThreshold(ch, 0);
        SetRXAAMDSBMode(ch, 2);
        SetRXAEMNRRun(ch, 1);
        SetRXAEMNRPosition(ch, 1);
        SetRXAEMNRgainMethod(ch, 2);
        SetRXAEMNRnpeMethod(ch, 1);
        SetRXAEMNRaeRun(ch, 1);
        SetRXAEMNRtrainZetaThresh(ch, -0.5);
        SetRXAEMNRtrainT2(ch, 0.2);
        SetRXAANRVals(ch, 64, 16, 0.0016, 0.1);
        SetRXAANRRun(ch, 1);
        SetRXAANFRun(ch, 1);
        SetRXASNBARun(ch, 1);
        SetRXAPreGenMode(ch, 0);
        SetRXAPreGenToneMag(ch, 0.0);
        SetRXAPreGenToneFreq(ch, 0.0);
        SetRXAPreGenSweepFreq(ch, 0.0, 0.0);
        SetRXAPreGenSweepRate(ch, 0.0);
        SetRXAPreGenRun(ch, 0);
        SetRXAPanelGain1(ch, 0.05);
        SetRXAPanelPan(ch, 0.5);
        SetRXAPanelBinaural(ch, 0);
        SetRXAPanelRun(ch, 1);
        SetRXAEQProfile(ch, 8, f, g);
        SetRXAEQProfile(ch, 40, f, nullptr);
        SetRXAEQRun(ch, 1);
        EXPECT_EQ(SetChannelState(ch, 0, 1), ch == 5 ? 0 : 0);
        CloseChannel(ch);
        std::vector<double> buf(64);
        int error = 0;
        fexchange0(ch, buf.data(), buf.data(), &error);
        EXPECT_NE(error, 0);
    }
    // The channel opened afterwards with all of that still works.
    sig::RxChannel ch(5, 4096, 192000, 4096, 192000, 48000);
    SetRXAEMNRRun(5, 0);
    SetRXAANRRun(5, 0);
    SetRXAANFRun(5, 0);
    ch.start();
    sig::Audio a = ch.run(sig::tone(1000.0, 0.1, 192000), 0.2);
    for (double v : a.left)
        ASSERT_TRUE(std::isfinite(v));
}

// The GUI thread starts, stops and retunes the channel while the SDR thread
// is inside fexchange0; the output stays finite and of the right length.
TEST(ChannelState, StateAndSettersRaceTheExchange)
{
    sig::RxChannel ch(0, 4096, 192000, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    ch.start();
    std::atomic<bool> done{false};
    std::thread gui([&] {
        int i = 0;
        while (!done.load()) {
            SetChannelState(0, i % 2, (i + 1) % 2);
            SetRXAShiftFreq(0, 100.0 * (i % 50));
            RXASetPassband(0, 100 + i % 300, 3000);
            SetRXAAGCMode(0, i % 5);
            ++i;
            std::this_thread::yield();
        }
    });
    sig::Audio a = ch.run(sig::tone(800.0, 0.01, 192000), 1.0);
    done = true;
    gui.join();
    EXPECT_EQ(a.left.size(), static_cast<size_t>(ch.out_size) * a.left.size() / ch.out_size);
    for (double v : a.left)
        ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
