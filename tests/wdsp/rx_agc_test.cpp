// AGC: tones from -80 to -20 dBFS come out within 3 dB of one level in every
// AGC mode but Off; below the range the gain stops at the AGC's top; Off is
// a fixed gain. The AGC alone: its output is its input a window later times
// the gains it reports, the same however the signal is cut into blocks; its
// envelope rises for exactly the look-ahead window after an impulse.
#include "signal_helpers.h"
#include "wdsp/rx_agc.h"

#include <gtest/gtest.h>

namespace {

constexpr int kIn = 192000;

// USB on channel 0 with the given AGC and nothing else shaping the audio.
void usb_with_agc(int mode, int attack, int hang, int decay, int hang_threshold)
{
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 0.0);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, 1.0);
    SetRXAAGCMode(0, mode);
    SetRXAAGCAttack(0, attack);
    SetRXAAGCHang(0, hang);
    SetRXAAGCDecay(0, decay);
    SetRXAAGCHangThreshold(0, hang_threshold);
}

struct AgcCase {
    const char *name;
    int mode, attack, hang, decay, hang_threshold;
};

void PrintTo(const AgcCase &c, std::ostream *os) { *os << c.name; }

// The program's slope and top: 35 and 80 dB.
double output_for(const AgcCase &c, double input_dbfs)
{
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    usb_with_agc(c.mode, c.attack, c.hang, c.decay, c.hang_threshold);
    SetRXAAGCSlope(0, 35);
    SetRXAAGCTop(0, 80.0);
    ch.start();
    sig::Audio a = ch.run(sig::tone(700.0, std::pow(10.0, input_dbfs / 20.0), kIn), 1.5);
    return sig::tone_amplitude(a.left, 48000, 700.0, ch.at(1.0), ch.at(1.5));
}

class AgcModes : public ::testing::TestWithParam<AgcCase> {};

TEST_P(AgcModes, LevelsWithinThreeDecibelsAndGainStopsAtTop)
{
    const AgcCase c = GetParam();
    std::vector<double> levels;
    for (double in = -80.0; in <= -20.0; in += 10.0)
        levels.push_back(sig::db(output_for(c, in)));
    const double middle = 0.5 * (*std::max_element(levels.begin(), levels.end()) + *std::min_element(levels.begin(), levels.end()));
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], middle, 3.0) << "input " << -80 + 10 * static_cast<int>(i) << " dBFS";
    // 40 dB below the range: the gain is the top, 80 dB, so the tone comes out 80 dB up.
    const double quiet = sig::db(output_for(c, -120.0));
    EXPECT_NEAR(quiet, -120.0 + 80.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AgcModes,
                         ::testing::Values(AgcCase{"Long", 1, 2, 2000, 2000, 0}, AgcCase{"Slow", 2, 2, 1000, 500, 0},
                                           AgcCase{"Medium", 3, 2, 0, 250, 100}, AgcCase{"Fast", 4, 2, 0, 50, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

// Off: the output follows the input decibel for decibel.
TEST(AgcOff, FixedGain)
{
    const AgcCase off{"Off", 0, 2, 0, 250, 100};
    const double a = sig::db(output_for(off, -60.0));
    const double b = sig::db(output_for(off, -40.0));
    EXPECT_NEAR(b - a, 20.0, 0.2);
}

// A strong signal after a weak one: the look-ahead brings the gain down
// before the peak leaves the AGC, so the output never shoots far over its level.
TEST(AgcAttack, NoOvershootOnASuddenStrongSignal)
{
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    usb_with_agc(3, 2, 0, 250, 100);
    ch.start();
    sig::Source src = [](long n) { return std::polar(n < kIn ? 1e-4 : 0.3, 2 * sig::kPi * 700.0 * n / kIn); };
    sig::Audio a = ch.run(src, 2.0);
    const double steady = sig::tone_amplitude(a.left, 48000, 700.0, ch.at(1.6), ch.at(2.0));
    double peak = 0.0;
    for (size_t k = ch.at(0.9); k < a.left.size(); ++k)
        peak = std::max(peak, std::abs(a.left[k]));
    EXPECT_LT(sig::db(peak / steady), 1.0);
}

// After a strong signal stops, Long (2 s hang) keeps the gain down through
// its hang while Fast (no hang, 50 ms decay) recovers at once: a weak tone
// 300 ms after the strong one stays quiet in Long and is heard in Fast.
TEST(AgcHang, LongHoldsTheGainFastRecovers)
{
    auto weak_after_strong = [](int mode, int hang, int decay) {
        sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
        usb_with_agc(mode, 2, hang, decay, 0);
        ch.start();
        const sig::Source src = [](long n) {
            return std::polar(n < kIn ? 0.1 : 1e-4, 2 * sig::kPi * 700.0 * n / kIn);
        };
        sig::Audio a = ch.run(src, 1.6);
        return sig::tone_amplitude(a.left, 48000, 700.0, ch.at(1.3), ch.at(1.6));
    };
    const double held = weak_after_strong(1, 2000, 2000);
    const double recovered = weak_after_strong(4, 0, 50);
    EXPECT_LT(sig::db(held / recovered), -40.0);
}

// The AGC switched on while a strong tone plays with the AGC off: the gain
// comes from the samples already in its look-ahead, so the first audio after
// the switch is at the AGC's level, not the top gain's burst.
TEST(AgcOff, SwitchedOnMidSignalStartsAtItsLevel)
{
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    usb_with_agc(0, 2, 0, 250, 100);
    ch.start();
    const sig::Source src = sig::tone(700.0, 0.01, kIn);
    ch.run(src, 0.5);
    SetRXAAGCMode(0, 3);
    const sig::Audio a = ch.run(src, 0.5);
    const double steady = sig::tone_amplitude(a.left, 48000, 700.0, ch.at(0.3), ch.at(0.5));
    double peak = 0.0;
    for (const double v : a.left)
        peak = std::max(peak, std::abs(v));
    EXPECT_LT(sig::db(peak / steady), 1.0);
}

struct AgcCutCase {
    const char *name;
    int rate, attack_ms;
    std::vector<int> pieces;  // block sizes, taken in turn
};

void PrintTo(const AgcCutCase &c, std::ostream *os) { *os << c.name; }

// Bursts, a weak tone and gaps over three delay lines and more, so the
// envelope rises, hangs and decays across the line's wrap.
std::vector<wdsp::cdouble> bursts(int rate)
{
    const int count = 3 * (rate * wdsp::Agc::kMaxAttackMs / 1000 + 1) + 1000;
    std::vector<wdsp::cdouble> signal(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        const int part = n / 300 % 5;
        const double level = part == 0 ? 0.5 : part == 3 ? 0.0 : 1e-3 * (1 + part);
        signal[static_cast<size_t>(n)] = std::polar(level, 0.37 * n);
    }
    return signal;
}

// The signal through an AGC in pieces of the given sizes; gains, when given,
// receives the gain of every sample.
std::vector<wdsp::cdouble> through_agc(const AgcCutCase &c, const std::vector<int> &pieces,
                                       std::vector<float> *gains)
{
    wdsp::Agc agc(c.rate);
    wdsp::AgcSettings settings;
    settings.attack_ms = c.attack_ms;
    settings.hang_ms = 20;
    settings.decay_ms = 50;
    settings.hang_threshold = 50;
    agc.configure(settings);
    std::vector<wdsp::cdouble> out = bursts(c.rate);
    const int count = static_cast<int>(out.size());
    if (gains != nullptr)
        gains->assign(out.size(), 0.0f);
    size_t piece = 0;
    for (int at = 0; at < count;) {
        const int n = std::min(pieces[piece++ % pieces.size()], count - at);
        agc.process(out.data() + at, n, gains != nullptr ? gains->data() + at : nullptr);
        at += n;
    }
    return out;
}

class AgcCuts : public ::testing::TestWithParam<AgcCutCase> {};

TEST_P(AgcCuts, OutputIsTheDelayedInputTimesTheGainsInAnyBlocks)
{
    const AgcCutCase c = GetParam();
    const std::vector<wdsp::cdouble> in = bursts(c.rate);
    const int window = std::max(1, c.rate * std::min(c.attack_ms, wdsp::Agc::kMaxAttackMs) / 1000);
    std::vector<float> gains;
    const std::vector<wdsp::cdouble> cut = through_agc(c, c.pieces, &gains);
    for (size_t n = 0; n < in.size(); ++n) {
        const size_t w = static_cast<size_t>(window);
        const wdsp::cdouble delayed = n < w ? wdsp::cdouble() : in[n - w];
        ASSERT_EQ(cut[n], delayed * static_cast<double>(gains[n])) << "sample " << n;
    }
    std::vector<float> whole_gains;
    const std::vector<wdsp::cdouble> whole = through_agc(c, {static_cast<int>(in.size())}, &whole_gains);
    const std::vector<wdsp::cdouble> without_gains = through_agc(c, c.pieces, nullptr);
    for (size_t n = 0; n < in.size(); ++n) {
        ASSERT_EQ(cut[n], whole[n]) << "sample " << n;
        ASSERT_EQ(gains[n], whole_gains[n]) << "sample " << n;
        ASSERT_EQ(without_gains[n], whole[n]) << "sample " << n;
    }
    // The bursts moved the gain: the check is not of one constant gain.
    EXPECT_GT(*std::max_element(gains.begin(), gains.end()), 10.0f * *std::min_element(gains.begin(), gains.end()));
}

INSTANTIATE_TEST_SUITE_P(Blocks, AgcCuts,
                         ::testing::Values(AgcCutCase{"OneSampleAtATime", 48000, 2, {1}},
                                           AgcCutCase{"PiecesAcrossChunks", 192000, 2, {255, 1, 257, 4096, 3}},
                                           AgcCutCase{"WindowOfTwoSamples", 1000, 2, {7, 1, 64}},
                                           AgcCutCase{"WindowOfFourSamples", 2000, 2, {5, 3, 300}},
                                           AgcCutCase{"LongestWindow", 48000, 50, {4096, 1000, 17}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct AgcImpulseCase {
    const char *name;
    int rate, attack_ms;
    int phase;  // the impulse's sample is 3 windows and this many samples after the start
    std::vector<int> pieces;
};

void PrintTo(const AgcImpulseCase &c, std::ostream *os) { *os << c.name; }

class AgcImpulse : public ::testing::TestWithParam<AgcImpulseCase> {};

// One full-scale sample in a faint floor is the window's peak for exactly the
// window's length: the envelope rises (the gain falls) that long, then the
// hang holds it. Without a slope the gain is the envelope's inverse, so every
// sample's gain says whether the envelope rose.
TEST_P(AgcImpulse, GainFallsForExactlyTheWindow)
{
    const AgcImpulseCase c = GetParam();
    const int window = c.rate * c.attack_ms / 1000;
    const int impulse = 3 * window + c.phase;
    std::vector<wdsp::cdouble> signal(static_cast<size_t>(impulse + 3 * window), wdsp::cdouble(1e-6, 0.0));
    signal[static_cast<size_t>(impulse)] = wdsp::cdouble(0.6, -0.8);
    wdsp::Agc agc(c.rate);
    wdsp::AgcSettings settings;
    settings.attack_ms = c.attack_ms;
    settings.hang_ms = 1000;
    settings.hang_threshold = 0;  // any level hangs
    settings.slope = 0;
    agc.configure(settings);
    std::vector<float> gains(signal.size());
    const int count = static_cast<int>(signal.size());
    size_t piece = 0;
    for (int at = 0; at < count;) {
        const int n = std::min(c.pieces[piece++ % c.pieces.size()], count - at);
        agc.process(signal.data() + at, n, gains.data() + at);
        at += n;
    }
    const auto falls = [&](int n) { return gains[static_cast<size_t>(n)] < gains[static_cast<size_t>(n - 1)]; };
    EXPECT_FALSE(falls(impulse - 1));
    for (int n = impulse; n < impulse + window; ++n)
        ASSERT_TRUE(falls(n)) << "sample " << n - impulse << " of the window";
    for (int n = impulse + window; n < count; ++n)
        ASSERT_EQ(gains[static_cast<size_t>(n)], gains[static_cast<size_t>(n - 1)]) << "sample " << n - impulse;
}

INSTANTIATE_TEST_SUITE_P(Windows, AgcImpulse,
                         ::testing::Values(AgcImpulseCase{"AtAWindowsStart", 48000, 2, 0, {4096}},
                                           AgcImpulseCase{"OneAfterAWindowsStart", 48000, 2, 1, {1}},
                                           AgcImpulseCase{"AtAWindowsEnd", 192000, 2, 383, {255, 1, 257}},
                                           AgcImpulseCase{"BeforeAWindowsEnd", 384000, 2, 766, {4096}},
                                           AgcImpulseCase{"WindowOfTwoSamples", 1000, 2, 1, {3}},
                                           AgcImpulseCase{"LongestWindow", 48000, 50, 1234, {4096, 17}}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
