// Receive modes measured on generated input: the tuned tone comes out at its
// audio frequency, the other sideband and the stop band are far down, the
// shift tunes, and the AM, SAM, FM and WFM demodulators reach their SINAD.
#include "signal_helpers.h"

#include <gtest/gtest.h>

namespace {

constexpr int kIn = 192000;

struct SidebandCase {
    const char *name;
    int mode;
    double low, high;    // pass-band
    double wanted;       // input tone that must come out at +700 Hz
    double image;        // mirror tone on the other side
    double outside;      // tone 1 kHz beyond the pass-band
};

void PrintTo(const SidebandCase &c, std::ostream *os) { *os << c.name; }

class Sideband : public ::testing::TestWithParam<SidebandCase> {};

// AGC off, so the chain is linear: each tone is fed alone at the same level.
double audio_level(const SidebandCase &c, double input_freq, double out_freq, int min_phase = 0)
{
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    RXASetMP(0, min_phase);
    SetRXAMode(0, c.mode);
    RXASetPassband(0, c.low, c.high);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, 0);
    SetRXAEQRun(0, 0);
    ch.start();
    sig::Audio a = ch.run(sig::tone(input_freq, 0.01, kIn), 0.7);
    RXASetMP(0, 0);
    return sig::tone_amplitude(a.left, 48000, out_freq, ch.at(0.3), ch.at(0.7));
}

TEST_P(Sideband, TunedToneOppositeSidebandAndStopBand)
{
    const SidebandCase c = GetParam();
    const double wanted = audio_level(c, c.wanted, 700.0);
    ASSERT_GT(wanted, 1e-4);
    const double image = audio_level(c, c.image, 700.0);
    EXPECT_LT(sig::db(image / wanted), -90.0) << "opposite sideband";
    const double out_freq = std::abs(c.outside);
    const double outside = audio_level(c, c.outside, out_freq);
    EXPECT_LT(sig::db(outside / wanted), -80.0) << "1 kHz outside the pass-band";
}

INSTANTIATE_TEST_SUITE_P(Modes, Sideband,
                         ::testing::Values(SidebandCase{"USB", 1, 150, 2850, 700, -700, 3850},
                                           SidebandCase{"LSB", 0, -2850, -150, -700, 700, -3850},
                                           SidebandCase{"CWH", 4, 450, 950, 700, -700, 1950},
                                           SidebandCase{"CWL", 3, -950, -450, -700, 700, -1950},
                                           SidebandCase{"DIGU", 7, 150, 3150, 700, -700, 4150},
                                           SidebandCase{"DIGL", 9, -3150, -150, -700, 700, -4150}),
                         [](const auto &info) { return std::string(info.param.name); });

// SetRXAShiftFreq(+f) moves the component at +f to 0 Hz, so USB hears f + 700 at 700.
TEST(Shift, ComponentAtPlusShiftIsTuned)
{
    SidebandCase usb{"USB", 1, 150, 2850, 0, 0, 0};
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAAGCMode(0, 0);
    SetRXAShiftFreq(0, 25000.0);
    ch.start();
    sig::Audio a = ch.run(sig::sum(sig::tone(25700.0, 0.01, kIn), sig::tone(-25700.0, 0.01, kIn)), 0.7);
    SetRXAShiftFreq(0, 0.0);
    const double heard = sig::tone_amplitude(a.left, 48000, 700.0, ch.at(0.3), ch.at(0.7));
    const double reference = audio_level(usb, 700.0, 700.0);
    EXPECT_NEAR(sig::db(heard / reference), 0.0, 0.5);
}

// DSB and SPEC hear both sides; the WFM preset edges beyond the DSP rate are clamped.
TEST(Passband, DoubleSidebandAndClampedEdges)
{
    SidebandCase dsb{"DSB", 2, -2850, 2850, 0, 0, 0};
    EXPECT_GT(audio_level(dsb, 700.0, 700.0), 1e-4);
    EXPECT_GT(audio_level(dsb, -700.0, 700.0), 1e-4);
    SidebandCase spec{"SPEC", 8, -130000, 130000, 0, 0, 0};
    EXPECT_GT(audio_level(spec, 5000.0, 5000.0), 1e-4);
}

struct DemodCase {
    const char *name;
    int mode;
    double low, high;
    int dsp_rate;
};

void PrintTo(const DemodCase &c, std::ostream *os) { *os << c.name; }

class Demod : public ::testing::TestWithParam<DemodCase> {};

// Carrier modulated by 1 kHz, noise 100 dB below the carrier.
sig::Source modulated(int mode, double rate)
{
    const double carrier = 0.1;
    sig::Source wanted;
    if (mode == 5 || mode == 12) {
        const double deviation = mode == 5 ? 3000.0 : 50000.0;
        wanted = [=](long n) {
            const double t = static_cast<double>(n) / rate;
            return std::polar(carrier, deviation / 1000.0 * std::sin(2 * sig::kPi * 1000.0 * t));
        };
    } else {
        // 20 Hz off tune and turned in phase, so the SAM loop has to lock.
        wanted = [=](long n) {
            const double t = static_cast<double>(n) / rate;
            return std::polar(carrier * (1.0 + 0.5 * std::cos(2 * sig::kPi * 1000.0 * t)), 2 * sig::kPi * 20.0 * t + 0.7);
        };
    }
    return sig::sum(wanted, sig::noise(carrier * carrier * 1e-10));
}

TEST_P(Demod, OneKilohertzWithSinadOfSixtyDecibels)
{
    const DemodCase c = GetParam();
    const int dsp_size = static_cast<int>(4096 / (static_cast<double>(kIn) / c.dsp_rate));
    sig::RxChannel ch(0, 4096, kIn, dsp_size, c.dsp_rate, 48000);
    SetRXAMode(0, c.mode);
    RXASetPassband(0, c.low, c.high);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, 3);
    SetRXAAMDSBMode(0, 0);
    SetRXAFMDeviation(0, 5000.0);
    SetRXAWFMDeviation(0, 75000.0);
    SetRXAEQRun(0, 0);
    ch.start();
    sig::Audio a = ch.run(modulated(c.mode, kIn), 1.2);
    EXPECT_GT(sig::tone_amplitude(a.left, 48000, 1000.0, ch.at(0.6), ch.at(1.2)), 1e-3);
    EXPECT_GE(sig::sinad_db(a.left, 48000, 1000.0, ch.at(0.6), ch.at(1.2)), 60.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Demod,
                         ::testing::Values(DemodCase{"AM", 6, -5000, 5000, 48000},
                                           DemodCase{"SAM", 10, -5000, 5000, 48000},
                                           DemodCase{"FM", 5, -8000, 8000, 48000},
                                           DemodCase{"WFM", 12, -130000, 130000, 192000}),
                         [](const auto &info) { return std::string(info.param.name); });

// SetRXAAMDSBMode picks the sidebands SAM listens to: an interfering tone
// 2.5 kHz above the carrier is heard with both or the upper sideband and gone
// with the lower one, while the carrier's own 1 kHz stays about as loud.
TEST(SamSidebands, LowerSidebandShutsOutAnUpperInterferer)
{
    auto run = [](int sbmode, double &wanted, double &interferer) {
        sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
        SetRXAMode(0, 10);
        RXASetPassband(0, -5000, 5000);
        SetRXAShiftFreq(0, 0.0);
        SetRXAAGCMode(0, 3);
        SetRXAEQRun(0, 0);
        SetRXAAMDSBMode(0, sbmode);
        ch.start();
        const sig::Source am = [](long n) {
            return std::complex<double>(0.1 * (1.0 + 0.5 * std::cos(2 * sig::kPi * 1000.0 * n / kIn)), 0.0);
        };
        sig::Audio a = ch.run(sig::sum(am, sig::tone(2500.0, 0.01, kIn)), 1.0);
        wanted = sig::tone_amplitude(a.left, 48000, 1000.0, ch.at(0.5), ch.at(1.0));
        interferer = sig::tone_amplitude(a.left, 48000, 2500.0, ch.at(0.5), ch.at(1.0));
    };
    double both_w, both_i, lower_w, lower_i, upper_w, upper_i;
    run(0, both_w, both_i);
    run(1, lower_w, lower_i);
    run(2, upper_w, upper_i);
    SetRXAAMDSBMode(0, 0);
    EXPECT_GT(sig::db(both_i / both_w), -30.0);
    EXPECT_GT(sig::db(upper_i / upper_w), -30.0);
    EXPECT_LT(sig::db(lower_i / lower_w), -80.0);
    // One sideband has a lower envelope peak, so the AGC lets it out a few dB louder.
    EXPECT_NEAR(sig::db(lower_w / both_w), 0.0, 4.0);
}

// Seconds from a tone's onset (after the ramp) to half its steady level.
double onset_latency(int min_phase)
{
    sig::RxChannel ch(0, 4096, kIn, 1024, 48000, 48000);
    RXASetMP(0, min_phase);
    SetRXAMode(0, 1);
    RXASetPassband(0, 150, 2850);
    SetRXAShiftFreq(0, 0.0);
    SetRXAAGCMode(0, 3);
    SetRXAEQRun(0, 1);
    ch.start();
    const long onset = kIn / 2;  // after the ramp
    sig::Source src = [](long n) {
        return n < onset ? std::complex<double>(0.0) : std::polar(0.01, 2 * sig::kPi * 700.0 * n / kIn);
    };
    sig::Audio a = ch.run(src, 1.0);
    const double steady = sig::tone_amplitude(a.left, 48000, 700.0, ch.at(0.8), ch.at(1.0));
    size_t first = 0;
    for (size_t k = ch.at(0.5); k < a.left.size(); ++k)
        if (std::abs(a.left[k]) >= 0.5 * steady) {
            first = k;
            break;
        }
    RXASetMP(0, 0);
    return first == 0 ? 1.0 : (static_cast<double>(first) - ch.at(0.5)) / 48000.0;
}

// At most 45 ms with the default blocks: 192 kS/s, 4096 in, 1024 DSP and audio samples.
TEST(Latency, ToneOnsetToHalfLevelWithinFortyFiveMilliseconds)
{
    EXPECT_LE(onset_latency(0), 0.045);
}

// The minimum-phase pass-band keeps its rejection and cuts the delay by most
// of the linear-phase filter's half length (10.7 ms here).
TEST(MinimumPhase, SameRejectionLessDelay)
{
    const SidebandCase usb{"USB", 1, 150, 2850, 700, -700, 3850};
    const double wanted = audio_level(usb, 700.0, 700.0, 1);
    EXPECT_NEAR(sig::db(wanted / audio_level(usb, 700.0, 700.0, 0)), 0.0, 0.5);
    EXPECT_LT(sig::db(audio_level(usb, -700.0, 700.0, 1) / wanted), -90.0);
    EXPECT_LT(sig::db(audio_level(usb, 3850.0, 3850.0, 1) / wanted), -80.0);
    EXPECT_LT(onset_latency(1), onset_latency(0) - 0.007);
}

}  // namespace
