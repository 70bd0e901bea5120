// The receive channel set up with exactly the calls a caller of the engine
// makes (and nothing else: every other setting is the engine's default),
// the wanted signal 10 kHz above the input's centre, measured on the audio
// with a Welch spectrum: AM loudness and cleanliness, NR2 on a fading tone.
// Only the public interface is used, as a caller would.
#include "wdsp/wdsp.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kInRate = 192000, kInSize = 4096, kOutRate = 48000;
constexpr double kWanted = 10000.0;  // the wanted signal's offset from the input's centre
constexpr size_t kSegment = 65536;
constexpr int kSegments = 4;
constexpr double kSettleSeconds = 0.5;

struct ChannelSetup {
    int mode;
    double low, high;
    double panel_gain;
    int nr2;
};

using Source = std::function<std::complex<double>(long n)>;

// Complex white noise of `power` over the whole input band (0 for none),
// the same sequence for every source made.
Source with_noise(Source signal, double power)
{
    if (power <= 0.0)
        return signal;
    auto engine = std::make_shared<std::mt19937_64>(11);
    auto normal = std::make_shared<std::normal_distribution<double>>(0.0, std::sqrt(power / 2.0));
    return [=](long n) { return signal(n) + std::complex<double>((*normal)(*engine), (*normal)(*engine)); };
}

// Opens channel 0 with the caller's calls, plays `source` into it and
// returns the left audio from the start of the run.
std::vector<double> receive(const ChannelSetup &s, const Source &source, double seconds)
{
    OpenChannel(0, kInSize, 1024, kInRate, 48000, kOutRate, 0, 0, 0.010, 0.025, 0.0, 0.010, 1);
    SetRXAMode(0, s.mode);
    RXASetNC(0, 2048);
    RXASetPassband(0, s.low, s.high);
    if (s.mode == 6)
        SetRXAAMDSBMode(0, 0);
    SetRXAShiftFreq(0, kWanted);
    SetRXAShiftRun(0, 1);
    SetRXAAGCMode(0, 0);
    SetRXAPanelRun(0, 1);
    SetRXAPanelBinaural(0, 0);
    SetRXAPanelGain1(0, s.panel_gain);
    SetRXAANFRun(0, 0);
    SetRXAANRRun(0, 0);
    SetRXAEMNRRun(0, s.nr2);
    SetChannelState(0, 1, 0);

    const int out_size = kInSize * kOutRate / kInRate;
    std::vector<double> in(2 * kInSize), out(2 * static_cast<size_t>(out_size)), left;
    const long blocks = static_cast<long>(std::ceil(seconds * kInRate / kInSize));
    long next = 0;
    for (long b = 0; b < blocks; ++b) {
        for (int k = 0; k < kInSize; ++k) {
            const std::complex<double> z = source(next++);
            in[2 * static_cast<size_t>(k)] = z.imag();  // (Q, I) pairs
            in[2 * static_cast<size_t>(k) + 1] = z.real();
        }
        int error = 0;
        fexchange0(0, in.data(), out.data(), &error);
        EXPECT_EQ(error, 0);
        for (int k = 0; k < out_size; ++k)
            left.push_back(out[2 * static_cast<size_t>(k)]);
    }
    CloseChannel(0);
    SetRXAEMNRRun(0, 0);
    return left;
}

double seconds_needed() { return kSettleSeconds + static_cast<double>(kSegments * kSegment) / kOutRate + 0.1; }

// Welch power spectrum of x from 0.5 s on, kSegments Kaiser-windowed
// segments (beta 20: side lobes near 190 dB down, so a tone does not leak
// past its +-10 Hz into a 150 dB figure).
std::vector<double> welch(const std::vector<double> &x)
{
    std::vector<double> window(kSegment);
    const double beta = 20.0;
    for (size_t i = 0; i < kSegment; ++i) {
        const double r = 2.0 * static_cast<double>(i) / (kSegment - 1) - 1.0;
        window[i] = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / std::cyl_bessel_i(0.0, beta);
    }
    std::vector<double> psd(kSegment / 2 + 1, 0.0);
    double *frame = fftw_alloc_real(kSegment);
    fftw_complex *spectrum = fftw_alloc_complex(kSegment / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(kSegment), frame, spectrum, FFTW_ESTIMATE);
    const size_t start = static_cast<size_t>(kSettleSeconds * kOutRate);
    for (int s = 0; s < kSegments; ++s) {
        for (size_t i = 0; i < kSegment; ++i)
            frame[i] = window[i] * x.at(start + s * kSegment + i);
        fftw_execute(plan);
        for (size_t k = 0; k < psd.size(); ++k)
            psd[k] += spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(spectrum);
    fftw_free(frame);
    return psd;
}

// The 1 kHz tone (+-10 Hz) against everything else in low..high Hz.
double tone_to_rest_db(const std::vector<double> &x, double low, double high)
{
    const std::vector<double> psd = welch(x);
    double tone = 0.0, rest = 0.0;
    for (size_t k = 0; k < psd.size(); ++k) {
        const double f = static_cast<double>(k) * kOutRate / kSegment;
        if (std::abs(f - 1000.0) <= 10.0)
            tone += psd[k];
        else if (f >= low && f <= high)
            rest += psd[k];
    }
    return 10.0 * std::log10(tone / std::max(rest, 1e-300));
}

double rms_dbfs(const std::vector<double> &x)
{
    const size_t start = static_cast<size_t>(kSettleSeconds * kOutRate);
    double sum = 0.0;
    for (size_t i = start; i < x.size(); ++i)
        sum += x[i] * x[i];
    return 10.0 * std::log10(sum / static_cast<double>(x.size() - start));
}

// A carrier at -40 dBFS at the tuned frequency, 50 % modulated by 1 kHz.
const Source kAmSignal = [](long n) {
    const double t = static_cast<double>(n) / kInRate;
    return std::polar(0.01 * (1.0 + 0.5 * std::cos(2.0 * kPi * 1000.0 * t)), 2.0 * kPi * kWanted * t);
};
const ChannelSetup kAm{6, -5000.0, 5000.0, 0.02, 0};
constexpr double kAmNoise = 1e-14;  // -140 dBFS over the 192 kHz input

TEST(ReferenceCalls, AmAudioLevelThroughPanelGain)
{
    const double level = rms_dbfs(receive(kAm, with_noise(kAmSignal, kAmNoise), seconds_needed()));
    std::printf("AM audio RMS: %.1f dBFS\n", level);
    EXPECT_NEAR(level, -10.2, 2.0);
}

TEST(ReferenceCalls, AmSinadWithNoise)
{
    const double sinad = tone_to_rest_db(receive(kAm, with_noise(kAmSignal, kAmNoise), seconds_needed()), 300.0, 3000.0);
    std::printf("AM SINAD with noise: %.1f dB\n", sinad);
    EXPECT_GE(sinad, 108.0);
}

TEST(ReferenceCalls, AmSinadWithoutNoise)
{
    const double sinad = tone_to_rest_db(receive(kAm, kAmSignal, seconds_needed()), 300.0, 3000.0);
    std::printf("AM SINAD without noise: %.1f dB\n", sinad);
    EXPECT_GE(sinad, 150.0);
}

// A 1 kHz USB tone of -60 dBFS mean power, 100 % amplitude modulated at
// 48000/65536 Hz (one fade per Welch segment), in white noise 10 dB below it
// over 2.7 kHz: NR2 with the settings it starts with raises the SNR 13 dB.
TEST(ReferenceCalls, Nr2DefaultsOnAFadingTone)
{
    const double fade_hz = 48000.0 / 65536.0;
    const Source fading = [fade_hz](long n) {
        const double t = static_cast<double>(n) / kInRate;
        const double envelope = std::sqrt(8.0 / 3.0) * 0.5 * (1.0 - std::cos(2.0 * kPi * fade_hz * t));
        return std::polar(1e-3 * envelope, 2.0 * kPi * (kWanted + 1000.0) * t);
    };
    const double noise = 1e-7 * kInRate / 2700.0;
    const ChannelSetup off{1, 150.0, 2850.0, 1.0, 0};
    ChannelSetup on = off;
    on.nr2 = 1;
    // Both runs hear the same noise.
    const double before = tone_to_rest_db(receive(off, with_noise(fading, noise), seconds_needed()), 300.0, 2700.0);
    const double after = tone_to_rest_db(receive(on, with_noise(fading, noise), seconds_needed()), 300.0, 2700.0);
    std::printf("NR2: SNR %.1f dB -> %.1f dB, %+.1f dB\n", before, after, after - before);
    EXPECT_GE(after - before, 13.0);
}

}  // namespace
