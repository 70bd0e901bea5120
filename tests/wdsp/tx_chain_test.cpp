/*
 * Feeds synthetic tones straight into the transmit chain, without opening a channel, and judges
 * the (Q, I) output by tone level, image rejection, instantaneous frequency or envelope. The
 * settings live in a store shared through the channel number: open_defaults resets it, the setters
 * then change it, and a chain built on the same number picks the values up. run_chain builds a new
 * chain per call, so filter and gain history never passes from one run to the next, while settings
 * do until the next open_defaults. Two tests keep one chain alive instead and change settings from
 * a second thread, to check how the two sides share the store.
 */
#include "wdsp/tx_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/wdsp/support_measure.h"
#include "wdsp/wdsp.h"

using namespace measure;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 4096;
constexpr int kCh = 8;
constexpr size_t kSettle = 2048;  // longer than every filter of the chain

// The transmit channel as the program opens it, then the mode.
void open_defaults(int mode, double low, double high)
{
    // The reset has to come first: settings outlast a test, and a generator, compressor or filter
    // choice left by an earlier one would otherwise still be in force. The setters below then
    // override the struct's defaults.
    wdsp::tx_params(kCh).update([](wdsp::TxSettings &s) { s = wdsp::TxSettings{}; });
    SetTXAPanelGain1(kCh, 1.0);
    SetTXAPanelSelect(kCh, 2);
    SetTXAPanelRun(kCh, 1);
    SetTXABandpassFreqs(kCh, low, high);
    SetTXABandpassRun(kCh, 1);
    SetTXACFIRRun(kCh, 0);
    SetTXAEQRun(kCh, 0);
    // The ALC is on unless a test turns it off; tests that measure another stage's gain or
    // clipping do so, to keep it from altering the level.
    SetTXAALCSt(kCh, 1);
    SetTXALevelerSt(kCh, 0);
    SetTXAMode(kCh, mode);
}

// Takes interleaved left/right frames and returns as many output pairs, so index k means the same
// instant on both sides apart from the chain's delay. Four blocks of 4096 frames make four calls,
// or 64 calls with block = 256.
std::vector<double> run_chain(const std::vector<double> &lr, int block = kBlock)
{
    const size_t frames = lr.size() / 2;
    std::vector<double> qi(2 * frames);
    wdsp::TxChain chain(kRate, block, kCh);
    for (size_t done = 0; done < frames; done += static_cast<size_t>(block)) {
        // The last call gets just the frames that remain when the length is no multiple of the
        // block.
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), frames - done));
        chain.process(lr.data() + 2 * done, qi.data() + 2 * done, n);
    }
    return qi;
}

// Instantaneous frequency of pair k, Hz.
double inst_freq(const std::vector<double> &qi, size_t k)
{
    // The product with the conjugate of the previous pair leaves the phase step between them,
    // which arg keeps within half a turn, so results span -24000 to 24000 Hz. A step of pi/24
    // gives 1000 Hz. k must be at least 1.
    return std::arg(pair_at(qi, k) * std::conj(pair_at(qi, k - 1))) * kRate / (2.0 * std::numbers::pi);
}

// The sign of out_hz names the side of the carrier where the tone must land; the image is then
// sought at -out_hz.
struct SidebandCase {
    const char *name;
    int mode;
    double low, high, audio_hz, out_hz;
    int window = 1;  // band-pass window: 0 4-term, 1 7-term Blackman-Harris
};

// GoogleTest finds this overload by argument type and shows the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const SidebandCase &c, std::ostream *os) { *os << c.name; }

class TxSideband : public ::testing::TestWithParam<SidebandCase> {};

TEST_P(TxSideband, ToneLandsOnItsSideWithTheOtherSuppressed)
{
    const SidebandCase c = GetParam();
    open_defaults(c.mode, c.low, c.high);
    SetTXABandpassWindow(kCh, c.window);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, c.audio_hz, 0.25, 0.0));
    // Four blocks make 16384 pairs; skipping the first 2048 keeps the filters' start-up out of
    // both measurements.
    const double wanted = complex_tone(qi, kRate, c.out_hz, kSettle, n);
    const double image = complex_tone(qi, kRate, -c.out_hz, kSettle, n);
    EXPECT_NEAR(wanted, 0.25, 0.005);  // one sideband, scaled back to the tone's own envelope
    EXPECT_GE(db(wanted / image), 60.0);
    std::printf("%s: opposite sideband %.1f dB down\n", c.name, db(wanted / image));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, TxSideband,
                         ::testing::Values(SidebandCase{"usb", 1, 23, 23000, 1000, 1000},
                                           SidebandCase{"lsb", 0, -23000, -23, 1000, -1000},
                                           SidebandCase{"cwh", 4, 23, 23000, 700, 700},
                                           SidebandCase{"digl", 9, -23000, -23, 1500, -1500},
                                           SidebandCase{"usb_window0", 1, 23, 23000, 1000, 1000, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each tone is measured at its own frequency: 1000 Hz inside the 300 to 2700 Hz band serves as the
// reference for 4000 Hz outside it.
TEST(TxChain, ToneOutsideTheBandPassIsRemoved)
{
    open_defaults(1, 300, 2700);
    const size_t n = 4 * kBlock;
    const auto in = run_chain(stereo_tone(n, kRate, 1000, 0.25, 0.0));
    const auto out = run_chain(stereo_tone(n, kRate, 4000, 0.25, 0.0));
    EXPECT_GE(db(complex_tone(in, kRate, 1000, kSettle, n) / complex_tone(out, kRate, 4000, kSettle, n)), 60.0);
}

TEST(TxChain, DsbAndAmKeepBothSidebandsAndTheCarrierLevel)
{
    const size_t n = 4 * kBlock;
    open_defaults(2, -23000, 23000);
    auto qi = run_chain(stereo_tone(n, kRate, 1000, 0.25, 0.0));
    // A real tone of 0.25 splits evenly into two sidebands of 0.125, and without a carrier nothing
    // may remain at 0 Hz.
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.125, 0.003);
    EXPECT_NEAR(complex_tone(qi, kRate, -1000, kSettle, n), 0.125, 0.003);
    EXPECT_LT(complex_tone(qi, kRate, 0, kSettle, n), 1e-4);

    open_defaults(6, -23000, 23000);
    SetTXAAMCarrierLevel(kCh, 0.5);
    qi = run_chain(stereo_tone(n, kRate, 1000, 0.25, 0.0));
    EXPECT_NEAR(complex_tone(qi, kRate, 0, kSettle, n), 0.5, 0.005);
    // With the carrier at 0.5, each sideband falls to half its DSB level: 0.25 * 0.5 / 2 = 0.0625.
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.0625, 0.002);
}

TEST(TxChain, PanelSelectTakesTheChosenInputAndGain)
{
    const size_t n = 4 * kBlock;
    open_defaults(1, 23, 23000);
    SetTXAPanelSelect(kCh, 2);
    SetTXAPanelGain1(kCh, 0.5);
    auto qi = run_chain(stereo_tone(n, kRate, 1000, 0.4, 0.0));
    // Panel gain 0.5 on a 0.4 tone gives 0.2. The gain stays set for the later runs, so the right
    // input must come out at the same level once select 1 picks it.
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.2, 0.005);
    qi = run_chain(stereo_tone(n, kRate, 1000, 0.0, 0.4));
    EXPECT_LT(complex_tone(qi, kRate, 1000, kSettle, n), 1e-6) << "select 2 ignores the right input";
    SetTXAPanelSelect(kCh, 1);
    qi = run_chain(stereo_tone(n, kRate, 1000, 0.0, 0.4));
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.2, 0.005);
}

struct FmCase {
    const char *name;
    int mode;
    double deviation;
};

void PrintTo(const FmCase &c, std::ostream *os) { *os << c.name; }

class TxFm : public ::testing::TestWithParam<FmCase> {};

TEST_P(TxFm, OneKilohertzToneDeviatesBySetDeviation)
{
    const FmCase c = GetParam();
    // The band-pass must leave room for the FM sidebands, which reach roughly deviation plus audio
    // frequency: 3500 Hz fits within 4000, and 6000 Hz within 8000.
    const double edge = c.deviation < 5000 ? 4000 : 8000;
    open_defaults(c.mode, -edge, edge);
    SetTXAFMDeviation(kCh, c.deviation);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 1000, 1.0, 0.0));
    double peak = 0.0, envelope_min = 1e9, envelope_max = 0.0;
    // Entries before kSettle stay zero and are not read, since the tone measurement below starts
    // at kSettle too.
    std::vector<double> freq(n);
    for (size_t k = kSettle; k < n; ++k) {
        freq[k] = inst_freq(qi, k);
        peak = std::max(peak, std::abs(freq[k]));
        envelope_min = std::min(envelope_min, std::abs(pair_at(qi, k)));
        envelope_max = std::max(envelope_max, std::abs(pair_at(qi, k)));
    }
    // The peak catches overshoot, while the 1000 Hz component shows that the swing really follows
    // the audio. Both may be off by 3 percent, which is 150 Hz at 5000.
    EXPECT_NEAR(peak, c.deviation, 0.03 * c.deviation);
    EXPECT_NEAR(real_tone(freq, kRate, 1000, kSettle, n), c.deviation, 0.03 * c.deviation);
    // FM carries the audio in phase alone, so the magnitude has to stay near 1 throughout.
    EXPECT_GT(envelope_min, 0.9);
    EXPECT_LT(envelope_max, 1.1);
}

// Mode 12 must give the same deviation as mode 5 with the same settings.
INSTANTIATE_TEST_SUITE_P(Deviations, TxFm,
                         ::testing::Values(FmCase{"fm5k", 5, 5000}, FmCase{"fm2k5", 5, 2500},
                                           FmCase{"wfm_as_fm", 12, 5000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TxChain, FmPreEmphasisLiftsHighTonesAndCtcssIsSent)
{
    open_defaults(5, -8000, 8000);
    SetTXAFMDeviation(kCh, 5000);
    SetTXACTCSSFreq(kCh, 100.0);
    SetTXACTCSSRun(kCh, 1);
    // The measured part is 30720 pairs, exactly 64 cycles of the 100 Hz tone and whole cycles of
    // both audio tones too, so they hardly leak into one another's readings.
    const size_t n = 8 * kBlock;
    const auto low = run_chain(stereo_tone(n, kRate, 500, 0.3, 0.0));
    const auto high = run_chain(stereo_tone(n, kRate, 2000, 0.3, 0.0));
    std::vector<double> f_low(n), f_high(n);
    for (size_t k = kSettle; k < n; ++k) {
        f_low[k] = inst_freq(low, k);
        f_high[k] = inst_freq(high, k);
    }
    const double dev_low = real_tone(f_low, kRate, 500, kSettle, n);
    const double dev_high = real_tone(f_high, kRate, 2000, kSettle, n);
    // 500 to 2000 Hz is two octaves, 12 dB at the full slope; the limits accept 8 to 12 dB.
    EXPECT_NEAR(db(dev_high / dev_low), 10.0, 2.0) << "6 dB per octave between 300 Hz and 3 kHz";
    // The CTCSS tone takes 15 percent of the deviation, 750 Hz, and is read from the 500 Hz run
    // beside the audio.
    EXPECT_NEAR(real_tone(f_low, kRate, 100, kSettle, n), 0.15 * 5000, 60.0);
}

TEST(TxChain, PostGeneratorToneReplacesTheModulatedOutput)
{
    open_defaults(1, 23, 23000);
    SetTXAPostGenMode(kCh, 0);
    SetTXAPostGenToneFreq(kCh, 1500);
    SetTXAPostGenToneMag(kCh, 0.4);
    SetTXAPostGenRun(kCh, 1);
    const size_t n = 2 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 700, 0.25, 0.0));
    // Measuring starts at pair 0, not kSettle: the generator's tone must be there at once, without
    // a filter delay. The 700 Hz audio must be gone, not mixed in.
    EXPECT_NEAR(complex_tone(qi, kRate, 1500, 0, n), 0.4, 1e-4);
    EXPECT_LT(complex_tone(qi, kRate, 700, 0, n), 1e-6);
    EXPECT_LT(complex_tone(qi, kRate, -1500, 0, n), 1e-6);
}

TEST(TxChain, PostGeneratorTwoToneSendsBothTones)
{
    open_defaults(1, 23, 23000);
    SetTXAPostGenMode(kCh, 1);
    SetTXAPostGenTTFreq(kCh, 700, 1900);
    SetTXAPostGenTTMag(kCh, 0.3, 0.2);
    SetTXAPostGenRun(kCh, 1);
    const size_t n = 2 * kBlock;
    // Silent input leaves the generator as the sole source of the two tones.
    const auto qi = run_chain(std::vector<double>(2 * n, 0.0));
    EXPECT_NEAR(complex_tone(qi, kRate, 700, 0, n), 0.3, 1e-3);
    EXPECT_NEAR(complex_tone(qi, kRate, 1900, 0, n), 0.2, 1e-3);
}

TEST(TxChain, PostGeneratorSweepStaysInItsRangeAndCoversIt)
{
    open_defaults(1, 23, 23000);
    SetTXAPostGenMode(kCh, 3);
    SetTXAPostGenSweepFreq(kCh, 500, 2500);
    SetTXAPostGenSweepMag(kCh, 0.5);
    SetTXAPostGenSweepRate(kCh, 5000);
    SetTXAPostGenRun(kCh, 1);
    const size_t n = 12 * kBlock;  // about one second: 2.5 sweeps
    const auto qi = run_chain(std::vector<double>(2 * n, 0.0));
    double lo = 1e9, hi = -1e9;
    for (size_t k = 1; k < n; ++k) {
        const double f = inst_freq(qi, k);
        // The sweep moves about 0.1 Hz per pair (5000 / 48000), so a step of 100 Hz or more can
        // only be the 2000 Hz jump back to the start. At k = 1 there is no earlier frequency, so
        // the value is compared with itself.
        if (std::abs(f - inst_freq(qi, k > 1 ? k - 1 : 1)) < 100) {  // skip the wrap back
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        ASSERT_NEAR(std::abs(pair_at(qi, k)), 0.5, 1e-3);
    }
    // One hertz of tolerance is about ten pairs of sweep, so both ends must really be reached.
    EXPECT_NEAR(lo, 500, 1);
    EXPECT_NEAR(hi, 2500, 1);
}

TEST(TxChain, PostGeneratorOffLeavesTheModulation)
{
    open_defaults(1, 23, 23000);
    // Mode 9 and zero magnitude are set on purpose: with the generator's run flag at 0, neither
    // may touch the modulated signal.
    SetTXAPostGenMode(kCh, 9);
    SetTXAPostGenToneMag(kCh, 0.0);
    SetTXAPostGenRun(kCh, 0);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 1000, 0.25, 0.0));
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.25, 0.005);
}

TEST(TxChain, PreGeneratorToneFeedsTheModulator)
{
    open_defaults(1, 23, 23000);
    SetTXAPreGenMode(kCh, 0);
    SetTXAPreGenToneFreq(kCh, 1200);
    SetTXAPreGenToneMag(kCh, 0.2);
    SetTXAPreGenRun(kCh, 1);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 700, 0.25, 0.0));
    // Unlike the post generator, this tone passes the modulator and its filters. Hence the wait
    // for kSettle and the check that its image is at least 60 dB down.
    EXPECT_NEAR(complex_tone(qi, kRate, 1200, kSettle, n), 0.2, 0.004);
    EXPECT_LT(complex_tone(qi, kRate, 700, kSettle, n), 1e-5);
    EXPECT_LT(complex_tone(qi, kRate, -1200, kSettle, n), 1e-3 * 0.2);
}

TEST(TxChain, AlcHoldsAnOverdrivenToneAtFullScale)
{
    open_defaults(1, 23, 23000);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 1000, 2.0, 0.0));
    // The peak is taken from pair 0, so the attack may not overshoot either; the tone level then
    // shows that the gain was not cut too far.
    EXPECT_LE(peak_magnitude(qi, 0, n), 1.0 + 1e-6);
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 1.0, 0.02);
}

TEST(TxChain, LevelerRaisesAQuietToneUpToItsTop)
{
    open_defaults(1, 23, 23000);
    SetTXALevelerTop(kCh, 5.0);
    SetTXALevelerSt(kCh, 1);
    const size_t n = 8 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 1000, 0.01, 0.0));
    // 5 dB lifts 0.01 to about 0.018, far below full scale, so the set top is what limits the
    // gain. Only the second half is measured, which gives the gain time to rise.
    EXPECT_NEAR(db(complex_tone(qi, kRate, 1000, n / 2, n) / 0.01), 5.0, 0.3);
    SetTXAALCSt(kCh, 0);  // a loud tone is brought down to full scale by the leveler alone
    const auto loud = run_chain(stereo_tone(n, kRate, 1000, 2.0, 0.0));
    EXPECT_NEAR(complex_tone(loud, kRate, 1000, n / 2, n), 1.0, 0.02);
}

TEST(TxChain, EqualiserProfileShapesTheAudio)
{
    double freq[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double flat[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double tilt[8] = {0, 0, 0, 0, 12, 12, 12, 12};
    const size_t n = 4 * kBlock;
    open_defaults(1, 23, 23000);
    SetTXAALCSt(kCh, 0);
    SetTXAEQProfile(kCh, 8, freq, flat);
    SetTXAEQRun(kCh, 1);
    const double flat_3k = complex_tone(run_chain(stereo_tone(n, kRate, 3000, 0.1, 0.0)), kRate, 3000, kSettle, n);
    SetTXAEQProfile(kCh, 8, freq, tilt);
    const double tilt_3k = complex_tone(run_chain(stereo_tone(n, kRate, 3000, 0.1, 0.0)), kRate, 3000, kSettle, n);
    const double tilt_1k = complex_tone(run_chain(stereo_tone(n, kRate, 1000, 0.1, 0.0)), kRate, 1000, kSettle, n);
    EXPECT_NEAR(db(flat_3k / 0.1), 0.0, 0.2);
    // Straight-line interpolation in hertz gives 12 * (3000 - 1500) / 4500 = 4 dB. Interpolating
    // over log frequency would give 6 dB and fail here.
    EXPECT_NEAR(db(tilt_3k / flat_3k), 4.0, 0.5);  // 1.5 kHz of the 4.5 kHz rise to 12 dB
    // 1000 Hz lies between the 400 and 1500 Hz points, both at 0 dB, so the tilt must leave it
    // alone.
    EXPECT_NEAR(db(tilt_1k / 0.1), 0.0, 0.3);
}

TEST(TxChain, CompressorGainIsClippedAtFullScale)
{
    open_defaults(1, 23, 23000);
    // With the ALC off, the limit at full scale in the second run is the compressor's own: 20 dB
    // would take 0.5 to 5.0.
    SetTXAALCSt(kCh, 0);
    SetTXACompressorGain(kCh, 20.0);
    SetTXACompressorRun(kCh, 1);
    const size_t n = 4 * kBlock;
    const auto qi = run_chain(stereo_tone(n, kRate, 1000, 0.01, 0.0));
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, n), 0.1, 0.002);  // 20 dB up, below clipping
    const auto hot = run_chain(stereo_tone(n, kRate, 1000, 0.5, 0.0));
    EXPECT_LE(peak_magnitude(hot, kSettle, n), 1.0 + 1e-6);
}

TEST(TxChain, SmallBlocksGiveTheSameStreamOneFilterBlockLater)
{
    open_defaults(1, 23, 23000);
    const size_t n = 4 * kBlock;
    const auto lr = stereo_tone(n, kRate, 1000, 0.25, 0.0);
    const auto whole = run_chain(lr);
    const auto small = run_chain(lr, 256);  // filters need 768 pairs: three blocks
    for (size_t k = 0; k < 768; ++k)
        ASSERT_EQ(std::abs(pair_at(small, k)), 0.0);
    double worst = 0.0;
    // Pair k of the small-block run matches pair k - 768 of the whole run: the delay is the sole
    // difference, and no block edge may show.
    for (size_t k = 768; k < n; ++k)
        worst = std::max(worst, std::abs(pair_at(small, k) - pair_at(whole, k - 768)));
    EXPECT_LT(worst, 1e-5);
}

TEST(TxChain, SettersDuringProcessingTakeEffectWithoutStallingIt)
{
    open_defaults(1, 23, 23000);
    wdsp::TxChain chain(kRate, kBlock, kCh);
    // The same block is sent over and over, and 4096 frames hold 85.33 cycles, so the phase jumps
    // at each block edge. Measuring from kSettle within the last block skips the filters' response
    // to that jump.
    const auto lr = stereo_tone(kBlock, kRate, 1000, 0.25, 0.0);
    std::vector<double> qi(2 * kBlock);
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        for (int i = 0; !stop.load(); ++i)
            SetTXABandpassFreqs(kCh, (i & 1) ? -23000 : 23, (i & 1) ? -23 : 23000);
    });
    for (int b = 0; b < 50; ++b)
        chain.process(lr.data(), qi.data(), kBlock);
    stop = true;
    gui.join();
    // Set after the join, so the final band does not depend on where the other thread stopped. The
    // mode is still 1, yet the tone moves to -1000 Hz because the band limits choose the side.
    SetTXABandpassFreqs(kCh, -23000, -23);
    for (int b = 0; b < 3; ++b)
        chain.process(lr.data(), qi.data(), kBlock);
    EXPECT_NEAR(complex_tone(qi, kRate, -1000, kSettle, kBlock), 0.25, 0.005);
}

TEST(TxChain, BlockRunsWhileASetterHoldsTheParameters)
{
    open_defaults(1, 23, 23000);
    wdsp::TxChain chain(kRate, kBlock, kCh);
    const auto lr = stereo_tone(kBlock, kRate, 1000, 0.25, 0.0);
    std::vector<double> qi(2 * kBlock);
    std::atomic<bool> holding{false}, processed{false};
    std::thread gui([&] {
        wdsp::tx_params(kCh).update([&](wdsp::TxSettings &s) {
            holding = true;
            // Keep the lock until the block is done (or give up after 5 s).
            for (int i = 0; i < 5000 && !processed.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s.bp_low = -23000;
            s.bp_high = -23;
        });
    });
    // Without this wait the block could run before the setter has the lock, and the test would
    // prove nothing.
    while (!holding.load())
        std::this_thread::yield();
    // If process waited for the lock, it would return only after the setter gave up, with
    // processed still false during the wait; the time limit keeps such a case from hanging the
    // test.
    chain.process(lr.data(), qi.data(), kBlock);
    processed = true;
    gui.join();
    EXPECT_NEAR(complex_tone(qi, kRate, 1000, kSettle, kBlock), 0.25, 0.005);  // old values, no wait
    for (int b = 0; b < 2; ++b)
        chain.process(lr.data(), qi.data(), kBlock);
    EXPECT_NEAR(complex_tone(qi, kRate, -1000, kSettle, kBlock), 0.25, 0.005);  // then the new ones
}

TEST(TxChain, AlwaysZeroCallsAndClosedChannelsAreHarmless)
{
    SetTXAAMSQRun(kCh, 0);
    SetTXAosctrlRun(kCh, 0);
    SetTXAMode(99, 1);
    // Channel numbers out of range, a point count of 1000 and null arrays must be turned away
    // before the arrays are read, and the stored point count must read 0 afterwards.
    SetTXAEQProfile(-1, 8, nullptr, nullptr);
    SetTXAEQProfile(kCh, 1000, nullptr, nullptr);
    wdsp::TxSettings s;
    wdsp::tx_params(kCh).snapshot(s);
    EXPECT_EQ(s.eq_points, 0);
}

}  // namespace

namespace {

// Pairs from a tone's start to half its steady level at the output.
size_t onset_pairs(const std::vector<double> &qi, size_t n)
{
    // Needs n of at least 1. A single-sideband tone has constant magnitude once settled, so the
    // last pair alone gives the steady level.
    const double steady = std::abs(pair_at(qi, n - 1));
    for (size_t k = 0; k < n; ++k)
        if (std::abs(pair_at(qi, k)) >= 0.5 * steady)
            return k;
    return n;
}

}  // namespace

// TXASetMP makes the band-pass minimum phase: the same sideband rejection
// with most of the linear-phase filter's half length (about 7 ms) gone;
// TXASetNC shortens it (511 taps: about 2 ms less).
TEST(TxChain, MinimumPhaseAndLengthOfTheBandPass)
{
    const size_t n = 4 * kBlock;
    const auto tone = stereo_tone(n, kRate, 1000, 0.25, 0.0);
    open_defaults(1, 300, 2700);
    const auto linear = run_chain(tone);
    open_defaults(1, 300, 2700);
    TXASetMP(kCh, 1);
    const auto minimum = run_chain(tone);
    TXASetMP(kCh, 0);
    const double wanted = complex_tone(minimum, kRate, 1000, kSettle, n);
    EXPECT_NEAR(wanted, 0.25, 0.005);
    EXPECT_GE(db(wanted / complex_tone(minimum, kRate, -1000, kSettle, n)), 60.0);
    // The minimum-phase onset must come more than 5 ms earlier, about 240 pairs at 48 kHz; the
    // 511-tap filter below must gain more than 1.5 ms, about 72 pairs.
    EXPECT_LT(onset_pairs(minimum, n) + static_cast<size_t>(0.005 * kRate), onset_pairs(linear, n));
    open_defaults(1, 300, 2700);
    TXASetNC(kCh, 511);
    const auto shorter = run_chain(tone);
    EXPECT_NEAR(complex_tone(shorter, kRate, 1000, kSettle, n), 0.25, 0.01);
    EXPECT_LT(onset_pairs(shorter, n) + static_cast<size_t>(0.0015 * kRate), onset_pairs(linear, n));
}
