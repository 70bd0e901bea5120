// The transmit channel at every radio rate the program may run it at: over a
// long run the pairs out follow the audio in exactly, and the transmitted
// tone runs on without a jump or a repeated stretch at any block edge.
#include "signal_helpers.h"
#include "tests/dsp/signal_measure.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kCh = 8;
constexpr int kRadioBlock = 4096;  // the settings' transmit block
constexpr double kToneHz = 1000.0;
constexpr double kLevel = 0.3;

struct RatioCase {
    int radio_rate;
    int dsp_rate;
    int audio_rate;
};

void PrintTo(const RatioCase &c, std::ostream *os)
{
    *os << c.audio_rate << " -> " << c.dsp_rate << " -> " << c.radio_rate;
}

struct Sizes {
    int audio, dsp;
};

// The block sizes as the settings derive them from the radio block.
Sizes derived(const RatioCase &c)
{
    const int dsp = static_cast<int>(kRadioBlock / (static_cast<double>(c.radio_rate) / c.dsp_rate));
    return {static_cast<int>(dsp / (static_cast<double>(c.dsp_rate) / c.audio_rate)), dsp};
}

class TxRateRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(TxRateRatio, OutputFollowsTheInputExactlyAndTheToneRunsClean)
{
    const RatioCase c = GetParam();
    const Sizes sizes = derived(c);
    ASSERT_GT(sizes.audio, 0);
    const double ratio = static_cast<double>(c.radio_rate) / c.audio_rate;
    const int most = static_cast<int>(std::ceil(sizes.audio * ratio));
    OpenChannel(kCh, sizes.audio, sizes.dsp, c.audio_rate, c.dsp_rate, c.radio_rate, 1, 1, 0.01, 0.025, 0.0, 0.01, 0);
    SetTXAMode(kCh, 1);
    SetTXABandpassFreqs(kCh, 23.0, 23000.0);
    SetTXAPanelSelect(kCh, 2);
    SetTXAALCSt(kCh, 0);
    SetTXALevelerSt(kCh, 0);
    SetTXAPostGenRun(kCh, 0);

    // At least 200 blocks and 0.4 s, so the ramp and filters have long settled.
    const long blocks = std::max(200L, static_cast<long>(std::ceil(0.4 * c.audio_rate / sizes.audio)));
    std::vector<double> in(2 * static_cast<size_t>(sizes.audio)), out(2 * static_cast<size_t>(most) + 64);
    std::vector<std::complex<double>> iq;
    long audio_frames = 0;
    int fewest = most, overrun_blocks = 0;
    for (long b = 0; b < blocks; ++b) {
        for (int k = 0; k < sizes.audio; ++k, ++audio_frames)
            in[2 * static_cast<size_t>(k)] = kLevel * std::cos(2.0 * sig::kPi * kToneHz * audio_frames / c.audio_rate);
        std::fill(out.begin(), out.end(), std::nan(""));
        int error = -1;
        fexchange0(kCh, in.data(), out.data(), &error);
        ASSERT_EQ(error, 0);
        int produced = 0;
        while (produced < static_cast<int>(out.size() / 2) && !std::isnan(out[2 * static_cast<size_t>(produced)]))
            ++produced;
        overrun_blocks += produced > most;
        fewest = std::min(fewest, produced);
        for (int k = 0; k < produced; ++k)
            iq.emplace_back(out[2 * static_cast<size_t>(k) + 1], out[2 * static_cast<size_t>(k)]);
        // After every block the total stands within one pair of the exact count.
        const double exact = static_cast<double>(audio_frames) * ratio;
        ASSERT_LT(std::abs(static_cast<double>(iq.size()) - exact), 1.0) << "block " << b;
    }
    CloseChannel(kCh);
    EXPECT_EQ(overrun_blocks, 0) << "a block wrote more than " << most << " pairs";
    EXPECT_GE(fewest, most - 1);

    // The tone fitted over the last three quarters: what is left over is
    // every fault of the block joins (a repeat, a gap, a phase step).
    const ToneFit fit = fit_complex_tone(iq, kToneHz, c.radio_rate, iq.size() / 4);
    std::printf("%d -> %d -> %d: %d audio frames give %d..%d pairs, tone %.4f, SINAD %.1f dB\n", c.audio_rate,
                c.dsp_rate, c.radio_rate, sizes.audio, fewest, most, fit.amplitude, fit.sinad_db);
    EXPECT_NEAR(fit.amplitude, kLevel, 0.03);
    EXPECT_GE(fit.sinad_db, 60.0);
}

// Every transmit rate the radios offer against the DSP rate: the rates that
// divide, those that leave a fraction per block (2 MS/s: 98 frames give
// 4083.33 pairs), those that do not divide at all, and 44.1 kHz audio, whose
// 90 frames to 98 at the DSP rate leave a ratio of 100000/2401 to the radio.
INSTANTIATE_TEST_SUITE_P(RadioRates, TxRateRatio,
                         ::testing::Values(RatioCase{48000, 48000, 48000}, RatioCase{96000, 48000, 48000},
                                           RatioCase{192000, 48000, 48000}, RatioCase{384000, 48000, 48000},
                                           RatioCase{1000000, 48000, 48000}, RatioCase{2000000, 48000, 48000},
                                           RatioCase{2400000, 48000, 48000}, RatioCase{2500000, 48000, 48000},
                                           RatioCase{5000000, 48000, 48000}, RatioCase{10000000, 48000, 48000},
                                           RatioCase{20000000, 48000, 48000}, RatioCase{44100, 48000, 48000},
                                           RatioCase{2000000, 96000, 48000}, RatioCase{2000000, 48000, 44100}));

}  // namespace
