// Squelch, audio panel, equaliser and the noise reducers, measured on the
// audio that comes out of a USB or AM/FM channel.
#include "signal_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kIn = 192000;

struct RxSetup {
    int mode = 1;
    double low = 150, high = 2850;
    int agc = 3;
};

sig::Audio receive(const RxSetup &s, const sig::Source &src, double seconds, const std::function<void()> &extra = {})
{
    sig::restore_rx_defaults(0);
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    SetRXAMode(0, s.mode);
    RXASetPassband(0, s.low, s.high);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, s.agc);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, 1.0);
    SetRXAPanelPan(0, 0.5);
    SetRXAPanelBinaural(0, 0);
    SetRXAANRRun(0, 0);
    SetRXAANFRun(0, 0);
    SetRXAEMNRRun(0, 0);
    SetRXASNBARun(0, 0);
    SetRXAAMSQRun(0, 0);
    SetRXAFMSQRun(0, 0);
    if (extra)
        extra();
    ch.start();
    return ch.run(src, seconds);
}

// Signal-to-noise of a tone from an averaged 10 Hz periodogram: the power
// within 50 Hz of the tone against the power elsewhere in 200..2800 Hz.
double tone_snr_db(const std::vector<double> &x, double freq, size_t from, size_t to)
{
    constexpr size_t kSegment = 4800;
    double signal = 0.0, noise = 0.0;
    for (size_t start = from; start + kSegment <= to; start += kSegment)
        for (double f = 200.0; f <= 2800.0; f += 10.0) {
            const double a = sig::tone_amplitude(x, 48000, f, start, start + kSegment);
            (std::abs(f - freq) <= 50.0 ? signal : noise) += a * a;
        }
    return 10.0 * std::log10(signal / std::max(noise, 1e-300));
}

// How much a receive function raises the SNR of a tone at freq in USB: the
// same input with the function off and with switch_on applied.
double snr_gain_db(const sig::Source &src, double seconds, const std::function<void()> &switch_on, size_t from,
                   size_t to, double freq = 1000.0, int agc = 0)
{
    const RxSetup usb{1, 150, 2850, agc};
    const double before = tone_snr_db(receive(usb, src, seconds).left, freq, from, to);
    const double after = tone_snr_db(receive(usb, src, seconds, switch_on).left, freq, from, to);
    return after - before;
}

TEST(Squelch, AmClosesOnNoiseAloneAndOpensOnACarrier)
{
    RxSetup am{6, -5000, 5000, 3};
    auto with_squelch = [] {
        SetRXAAMSQThreshold(0, 0.4);  // -96 dBFS
        SetRXAAMSQRun(0, 1);
    };
    sig::Audio closed = receive(am, sig::noise(1e-13), 0.8, with_squelch);
    EXPECT_LT(sig::rms(closed.left, 24000, closed.left.size()), 1e-6);
    sig::Source carrier = [](long n) { return std::complex<double>(0.01 * (1.0 + 0.5 * std::cos(2 * sig::kPi * 1000.0 * n / kIn)), 0.0); };
    sig::Audio open = receive(am, carrier, 0.8, with_squelch);
    EXPECT_GT(sig::tone_amplitude(open.left, 48000, 1000.0, 24000, open.left.size()), 1e-2);
}

TEST(Squelch, FmClosesOnNoiseAloneAndOpensOnASignal)
{
    RxSetup fm{5, -8000, 8000, 3};
    auto with_squelch = [] {
        SetRXAFMSQThreshold(0, 0.25);
        SetRXAFMSQRun(0, 1);
    };
    sig::Audio closed = receive(fm, sig::noise(1e-4), 0.8, with_squelch);
    EXPECT_LT(sig::rms(closed.left, 24000, closed.left.size()), 1e-4);
    sig::Source signal = sig::sum([](long n) { return std::polar(0.1, 3.0 * std::sin(2 * sig::kPi * 1000.0 * n / kIn)); },
                                  sig::noise(1e-6));
    sig::Audio open = receive(fm, signal, 0.8, with_squelch);
    EXPECT_GT(sig::tone_amplitude(open.left, 48000, 1000.0, 24000, open.left.size()), 1e-2);
}

// Broadcast FM's squelch: closed on noise, open on a station.
TEST(Squelch, WfmClosesOnNoiseAloneAndOpensOnAStation)
{
    sig::RxChannel ch(0, 4096, kIn, 4096, kIn, 48000);
    SetRXAMode(0, 12);
    RXASetPassband(0, -130000, 130000);
    SetRXAShiftFreq(0, 0.0);
    SetRXAEQRun(0, 0);
    SetRXAPanelGain1(0, 1.0);
    SetRXAWFMDeviation(0, 75000.0);
    SetRXAWFMSQThreshold(0, 0.25);
    SetRXAWFMSQRun(0, 1);
    ch.start();
    sig::Audio closed = ch.run(sig::noise(1e-4), 0.6);
    EXPECT_LT(sig::rms(closed.left, ch.at(0.3), ch.at(0.6)), 1e-4);
    sig::Audio open = ch.run([](long n) { return std::polar(0.1, 50.0 * std::sin(2 * sig::kPi * 1000.0 * n / kIn)); }, 0.6);
    EXPECT_GT(sig::tone_amplitude(open.left, 48000, 1000.0, ch.at(0.3), ch.at(0.6)), 1e-2);
    SetRXAWFMSQRun(0, 0);
}

// The pre-generator replaces the input: its tone is heard with no signal in.
TEST(PreGenerator, ToneReplacesTheInput)
{
    RxSetup usb{1, 150, 2850, 0};
    sig::Audio a = receive(usb, [](long) { return std::complex<double>(); }, 0.6, [] {
        SetRXAPreGenMode(0, 0);
        SetRXAPreGenToneFreq(0, 1000.0);
        SetRXAPreGenToneMag(0, 0.01);
        SetRXAPreGenRun(0, 1);
    });
    SetRXAPreGenRun(0, 0);
    EXPECT_GT(sig::tone_amplitude(a.left, 48000, 1000.0, 14400, 28800), 1e-2);
}

// Pan 0 sends everything left, 1 everything right; binaural gives the
// quadrature part on the right, in SSB a 90 degree turned copy.
TEST(Panel, GainPanAndBinaural)
{
    RxSetup usb{1, 150, 2850, 0};
    sig::Source src = sig::tone(700.0, 0.01, kIn);
    sig::Audio centre = receive(usb, src, 0.6);
    const double level = sig::tone_amplitude(centre.left, 48000, 700, 14400, 28800);
    EXPECT_NEAR(sig::tone_amplitude(centre.right, 48000, 700, 14400, 28800), level, level * 1e-6);

    sig::Audio left = receive(usb, src, 0.6, [] { SetRXAPanelPan(0, 0.0); SetRXAPanelGain1(0, 0.5); });
    EXPECT_NEAR(sig::tone_amplitude(left.left, 48000, 700, 14400, 28800), 0.5 * level, level * 1e-3);
    EXPECT_EQ(sig::rms(left.right, 0, left.right.size()), 0.0);

    sig::Audio binaural = receive(usb, src, 0.6, [] { SetRXAPanelBinaural(0, 1); });
    double cross = 0.0;
    for (size_t k = 14400; k < 28800; ++k)
        cross += binaural.left[k] * binaural.right[k];
    const double power = sig::rms(binaural.left, 14400, 28800);
    EXPECT_LT(std::abs(cross / 14400) / (power * power), 0.01) << "right is in quadrature";
    EXPECT_NEAR(sig::rms(binaural.right, 14400, 28800), power, power * 0.01);
}

// +10 dB at 1500 Hz, 0 dB elsewhere: a 1500 Hz tone rises 10 dB against the flat profile.
TEST(Equalizer, ProfileShapesTheAudio)
{
    RxSetup usb{1, 150, 2850, 0};
    double f[8] = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    double flat[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double peak[8] = {0, 0, 0, 10, 0, 0, 0, 0};
    auto measure = [&](double *g, double freq) {
        sig::Audio a = receive(usb, sig::tone(freq, 0.01, kIn), 0.6, [&] {
            SetRXAEQProfile(0, 8, f, g);
            SetRXAEQRun(0, 1);
        });
        return sig::tone_amplitude(a.left, 48000, freq, 14400, 28800);
    };
    EXPECT_NEAR(sig::db(measure(peak, 1500.0) / measure(flat, 1500.0)), 10.0, 0.5);
    EXPECT_NEAR(sig::db(measure(peak, 400.0) / measure(flat, 400.0)), 0.0, 0.5);
}

// NR (ANR) lifts a steady tone out of noise by at least 5 dB.
TEST(NoiseReduction, AnrRaisesSteadyToneSnr)
{
    const sig::Source src = sig::sum(sig::tone(1000.0, 0.01, kIn), sig::noise(4e-3));
    const auto anr_on = [] {
        SetRXAANRVals(0, 64, 16, 0.0016, 0.1);
        SetRXAANRRun(0, 1);
    };
    EXPECT_GE(snr_gain_db(src, 3.0, anr_on, 96000, 120000), 5.0);
}

// The notch (ANF) takes a steady carrier down by at least 30 dB.
TEST(NoiseReduction, AnfRemovesSteadyCarrier)
{
    RxSetup usb{1, 150, 2850, 0};
    const sig::Source src = sig::tone(1200.0, 0.01, kIn);
    sig::Audio off = receive(usb, src, 3.0);
    sig::Audio on = receive(usb, src, 3.0, [] { SetRXAANFRun(0, 1); });
    const double before = sig::tone_amplitude(off.left, 48000, 1200.0, 96000, 144000);
    const double after = sig::tone_amplitude(on.left, 48000, 1200.0, 96000, 144000);
    EXPECT_LE(sig::db(after / before), -30.0);
}

struct Nr2Case {
    const char *name;
    int gain_method, npe_method, position, ae;
    double floor_db;
};

void PrintTo(const Nr2Case &c, std::ostream *os) { *os << c.name; }

void switch_nr2_on(const Nr2Case &c)
{
    SetRXAEMNRgainMethod(0, c.gain_method);
    SetRXAEMNRnpeMethod(0, c.npe_method);
    SetRXAEMNRPosition(0, c.position);
    SetRXAEMNRaeRun(0, c.ae);
    SetRXAEMNRtrainZetaThresh(0, -0.5);
    SetRXAEMNRtrainT2(0, 0.2);
    SetRXAEMNRRun(0, 1);
}

class Nr2 : public ::testing::TestWithParam<Nr2Case> {};

// A tone that swells and fades twice a second, with short pauses between
// the swells like syllables, at 10 dB SNR in white noise: NR2 raises the SNR
// by at least 10 dB.
TEST_P(Nr2, RaisesSnrOfSlowlyModulatedTone)
{
    const Nr2Case c = GetParam();
    const sig::Source speech = [](long n) {
        const double t = static_cast<double>(n) / kIn;
        const double swell = std::sin(2 * sig::kPi * 1.0 * t);
        return std::polar(0.01 * swell * swell, 2 * sig::kPi * 1000.0 * t);
    };
    // Noise power over the 2.7 kHz pass-band 10 dB below the tone's mean power.
    const double tone_power = 1e-4 * 0.375;
    const sig::Source src = sig::sum(speech, sig::noise(0.1 * tone_power * kIn / 2700.0));
    const auto nr2_on = [&] { switch_nr2_on(c); };
    EXPECT_GE(snr_gain_db(src, 4.0, nr2_on, 96000, 168000), c.floor_db);
}

INSTANTIATE_TEST_SUITE_P(Methods, Nr2,
                         ::testing::Values(Nr2Case{"Trained_MinStat_Before", 3, 0, 0, 0, 10.0},
                                           Nr2Case{"Wiener_Spp_After", 0, 1, 1, 0, 10.0},
                                           Nr2Case{"Mmse_Spp_After", 1, 1, 1, 0, 10.0},
                                           Nr2Case{"LogMmse_MinStat_Before_Ae", 2, 0, 0, 1, 10.0},
                                           Nr2Case{"Trained_Tracking_After_Ae", 3, 2, 1, 1, 10.0},
                                           Nr2Case{"Mmse_Tracking_After_Ae", 1, 2, 1, 1, 10.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every gain method with every noise estimator, before and after the AGC,
// with and without the artefact filter.
std::vector<Nr2Case> every_nr2_combination(double floor_db)
{
    static const char *const kNames[] = {"G0", "G1", "G2", "G3"};
    std::vector<Nr2Case> cases;
    for (int gain = 0; gain < 4; ++gain)
        for (int npe = 0; npe < 3; ++npe)
            cases.push_back({kNames[gain], gain, npe, (gain + npe) % 2, gain % 2, floor_db});
    return cases;
}

std::string nr2_case_name(const Nr2Case &c)
{
    return std::string("Gain") + std::to_string(c.gain_method) + "_Npe" + std::to_string(c.npe_method) + "_Pos"
           + std::to_string(c.position) + "_Ae" + std::to_string(c.ae);
}

class Nr2Fading : public ::testing::TestWithParam<Nr2Case> {};

// A tone with slow (0.73 Hz) 100 % AM fading in white noise at 10 dB SNR
// over the 2.7 kHz pass-band, AGC Medium: NR2 raises the SNR by 13 dB.
TEST_P(Nr2Fading, RaisesSnrOfAFadingTone)
{
    const Nr2Case c = GetParam();
    const sig::Source fading = [](long n) {
        const double t = static_cast<double>(n) / kIn;
        return std::polar(0.005 * (1.0 + std::cos(2 * sig::kPi * 0.73 * t)), 2 * sig::kPi * 1000.0 * t);
    };
    const double tone_power = 1e-4 * 0.375;
    const sig::Source src = sig::sum(fading, sig::noise(0.1 * tone_power * kIn / 2700.0));
    const double gain = snr_gain_db(src, 6.0, [&] { switch_nr2_on(c); }, 3 * 48000, 6 * 48000, 1000.0, 3);
    std::printf("%s: %+.1f dB\n", nr2_case_name(c).c_str(), gain);
    EXPECT_GE(gain, c.floor_db);
}

INSTANTIATE_TEST_SUITE_P(Combinations, Nr2Fading, ::testing::ValuesIn(every_nr2_combination(13.0)),
                         [](const auto &info) { return nr2_case_name(info.param); });

// How much the residual noise spectrum flickers: over short frames of the
// audio, each bin's power varies over time; the mean over 300..2700 Hz of
// variance / mean^2 is 1 for plain noise and grows with isolated peaks that
// come and go (musical noise).
double spectral_flicker(const std::vector<double> &x, size_t from, size_t to)
{
    constexpr int kFrame = 512;
    const int first = 300 * kFrame / 48000, last = 2700 * kFrame / 48000;
    std::vector<double> sum(kFrame / 2), sum_sq(kFrame / 2);
    int frames = 0;
    for (size_t start = from; start + kFrame <= to; start += kFrame / 2, ++frames)
        for (int b = first; b < last; ++b) {
            std::complex<double> acc = 0.0;
            for (int i = 0; i < kFrame; ++i)
                acc += (0.5 - 0.5 * std::cos(2 * sig::kPi * i / kFrame)) * x[start + static_cast<size_t>(i)]
                       * std::polar(1.0, -2 * sig::kPi * b * i / kFrame);
            const double power = std::norm(acc);
            sum[static_cast<size_t>(b)] += power;
            sum_sq[static_cast<size_t>(b)] += power * power;
        }
    double flicker = 0.0;
    for (int b = first; b < last; ++b) {
        const double mean = sum[static_cast<size_t>(b)] / frames;
        flicker += (sum_sq[static_cast<size_t>(b)] / frames - mean * mean) / (mean * mean);
    }
    return flicker / (last - first);
}

class Nr2Residual : public ::testing::TestWithParam<Nr2Case> {};

// Noise alone: NR2 takes it down by 20 dB and what remains flickers at most
// a little more than the noise itself (3.5 against 1), with no musical noise.
TEST_P(Nr2Residual, NoiseGoesDownWithoutMusicalNoise)
{
    const Nr2Case c = GetParam();
    const sig::Source noise = sig::noise(0.1 * 1e-4 * 0.375 * kIn / 2700.0);
    const RxSetup usb{1, 150, 2850, 0};
    const sig::Audio off = receive(usb, noise, 5.0);
    const sig::Audio on = receive(usb, noise, 5.0, [&] { switch_nr2_on(c); });
    const size_t from = 2 * 48000, to = 5 * 48000;
    const double flicker_off = spectral_flicker(off.left, from, to), flicker_on = spectral_flicker(on.left, from, to);
    const double level = sig::db(sig::rms(on.left, from, to) / sig::rms(off.left, from, to));
    std::printf("%s: flicker %.2f -> %.2f, level %+.1f dB\n", nr2_case_name(c).c_str(), flicker_off, flicker_on, level);
    EXPECT_NEAR(flicker_off, 1.0, 0.2);
    EXPECT_LE(flicker_on, 3.5);
    EXPECT_LE(level, -20.0);
}

INSTANTIATE_TEST_SUITE_P(Combinations, Nr2Residual, ::testing::ValuesIn(every_nr2_combination(0.0)),
                         [](const auto &info) { return nr2_case_name(info.param); });

// Impulses 40 dB over a tone every 10 ms: the SNB bridges them and lifts the
// tone's SNR by at least 15 dB.
TEST(SpectralBlanker, RemovesImpulses)
{
    const sig::Source tone = sig::tone(1000.0, 0.001, kIn);
    const sig::Source hit = [tone](long n) { return tone(n) + (n % 1920 == 0 ? std::complex<double>(0.1, 0.0) : 0.0); };
    EXPECT_GE(snr_gain_db(hit, 1.0, [] { SetRXASNBARun(0, 1); }, 24000, 48000), 15.0);
}

// A clean tone passes the SNB untouched.
TEST(SpectralBlanker, LeavesCleanToneAlone)
{
    RxSetup usb{1, 150, 2850, 0};
    const sig::Source tone = sig::tone(1000.0, 0.001, kIn);
    sig::Audio clean_off = receive(usb, tone, 1.0);
    sig::Audio clean_on = receive(usb, tone, 1.0, [] { SetRXASNBARun(0, 1); });
    EXPECT_NEAR(sig::db(sig::tone_amplitude(clean_on.left, 48000, 1000, 24000, 48000)
                        / sig::tone_amplitude(clean_off.left, 48000, 1000, 24000, 48000)), 0.0, 0.1);
}

}  // namespace
