// Generated (Q, I) input and measurements of the engine's audio output for
// the channel and receive-chain tests. Pair k of a complex stream is
// buf[2k+1] + j*buf[2k]; audio is (left, right).
#ifndef ORVEX_TESTS_WDSP_SIGNAL_HELPERS_H
#define ORVEX_TESTS_WDSP_SIGNAL_HELPERS_H

#include "wdsp/rx_params.h"
#include "wdsp/wdsp.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace sig {

constexpr double kPi = std::numbers::pi;

inline double db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-300)); }

// A complex source: sample n of the stream at rate gives z(n).
using Source = std::function<std::complex<double>(long n)>;

inline Source tone(double freq, double amplitude, double rate)
{
    return [=](long n) { return std::polar(amplitude, 2.0 * kPi * freq * static_cast<double>(n) / rate); };
}

inline Source sum(Source a, Source b)
{
    return [=](long n) { return a(n) + b(n); };
}

// Complex white Gaussian noise of the given total power.
inline Source noise(double power, unsigned seed = 7)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    auto normal = std::make_shared<std::normal_distribution<double>>(0.0, std::sqrt(power / 2.0));
    return [=](long) { return std::complex<double>((*normal)(*engine), (*normal)(*engine)); };
}

// Fills a block of (Q, I) pairs from the source, continuing at sample *next.
inline void fill_qi(std::vector<double> &block, const Source &source, long &next)
{
    for (size_t k = 0; k < block.size() / 2; ++k) {
        const std::complex<double> z = source(next++);
        block[2 * k] = z.imag();
        block[2 * k + 1] = z.real();
    }
}

// Runs `blocks` exchanges of a channel and returns the left and right audio.
struct Audio {
    std::vector<double> left, right;
};

inline Audio run_channel(int channel, int in_size, int out_size, const Source &source, int blocks, long &next)
{
    Audio audio;
    std::vector<double> in(2 * static_cast<size_t>(in_size)), out(2 * static_cast<size_t>(out_size));
    for (int b = 0; b < blocks; ++b) {
        fill_qi(in, source, next);
        int error = 0;
        fexchange0(channel, in.data(), out.data(), &error);
        for (int k = 0; k < out_size; ++k) {
            audio.left.push_back(out[2 * static_cast<size_t>(k)]);
            audio.right.push_back(out[2 * static_cast<size_t>(k) + 1]);
        }
    }
    return audio;
}

// Amplitude of the cosine at freq in x[from, to), Blackman-Harris weighted so
// components a few hundred hertz away do not leak in.
inline double tone_amplitude(const std::vector<double> &x, double rate, double freq, size_t from, size_t to)
{
    std::complex<double> acc = 0.0;
    double norm = 0.0;
    const double n = static_cast<double>(to - from);
    for (size_t k = from; k < to; ++k) {
        const double t = 2.0 * kPi * (static_cast<double>(k - from) + 0.5) / n;
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        acc += w * x[k] * std::polar(1.0, -2.0 * kPi * freq * static_cast<double>(k) / rate);
        norm += w;
    }
    return 2.0 * std::abs(acc) / norm;
}

inline double rms(const std::vector<double> &x, size_t from, size_t to)
{
    double acc = 0.0;
    for (size_t k = from; k < to; ++k)
        acc += x[k] * x[k];
    return std::sqrt(acc / static_cast<double>(std::max<size_t>(to - from, 1)));
}

// SINAD of a tone at freq: the least-squares fit of the tone (and of DC) is
// the signal, whatever remains is noise and distortion.
inline double sinad_db(const std::vector<double> &x, double rate, double freq, size_t from, size_t to)
{
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0, mean = 0;
    for (size_t k = from; k < to; ++k)
        mean += x[k];
    mean /= static_cast<double>(to - from);
    for (size_t k = from; k < to; ++k) {
        const double c = std::cos(2 * kPi * freq * static_cast<double>(k) / rate);
        const double s = std::sin(2 * kPi * freq * static_cast<double>(k) / rate);
        const double v = x[k] - mean;
        cc += c * c; ss += s * s; cs += c * s; xc += v * c; xs += v * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    double signal = 0, residual = 0;
    for (size_t k = from; k < to; ++k) {
        const double c = std::cos(2 * kPi * freq * static_cast<double>(k) / rate);
        const double s = std::sin(2 * kPi * freq * static_cast<double>(k) / rate);
        const double fit = a * c + b * s;
        signal += fit * fit;
        const double e = x[k] - mean - fit;
        residual += e * e;
    }
    return 10.0 * std::log10(signal / std::max(residual, 1e-300));
}

// A receive channel opened for a test and closed at the end of it; the
// ramps are the program's (10 ms delay, 25 ms slew up, 10 ms down).
// Receive settings outlast CloseChannel, as the program relies on: a test
// that sets only some of them starts from the engine's defaults, so what
// the tests before it left on the channel does not change what it hears.
inline void restore_rx_defaults(int ch)
{
    wdsp::RxParams d;
    SetRXAMode(ch, d.mode);
    RXASetPassband(ch, d.passband_low, d.passband_high);
    RXASetNC(ch, d.nc);
    RXASetMP(ch, d.mp);
    SetRXAShiftRun(ch, d.shift_run);
    SetRXAShiftFreq(ch, d.shift_freq);
    SetRXAFMDeviation(ch, d.fm_deviation);
    SetRXAWFMDeviation(ch, d.wfm_deviation);
    SetRXAAMSQThreshold(ch, d.am_sq_threshold);
    SetRXAAMSQRun(ch, d.am_sq_run);
    SetRXAFMSQThreshold(ch, d.fm_sq_threshold);
    SetRXAFMSQRun(ch, d.fm_sq_run);
    SetRXAWFMSQThreshold(ch, d.wfm_sq_threshold);
    SetRXAWFMSQRun(ch, d.wfm_sq_run);
    SetRXAAGCMode(ch, d.agc_mode);
    SetRXAAGCSlope(ch, d.agc_slope);
    SetRXAAGCTop(ch, d.agc_top);
    SetRXAAGCAttack(ch, d.agc_attack);
    SetRXAAGCHang(ch, d.agc_hang);
    SetRXAAGCDecay(ch, d.agc_decay);
    SetRXAAGCHangThreshold(ch, d.agc_hang_threshold);
    SetRXAAMDSBMode(ch, d.am_dsb_mode);
    SetRXAEMNRRun(ch, d.emnr_run);
    SetRXAEMNRPosition(ch, d.emnr_position);
    SetRXAEMNRgainMethod(ch, d.emnr_gain_method);
    SetRXAEMNRnpeMethod(ch, d.emnr_npe_method);
    SetRXAEMNRaeRun(ch, d.emnr_ae_run);
    SetRXAEMNRtrainZetaThresh(ch, d.emnr_zeta_thresh);
    SetRXAEMNRtrainT2(ch, d.emnr_t2);
    SetRXAANRVals(ch, d.anr_taps, d.anr_delay, d.anr_gain, d.anr_leakage);
    SetRXAANRRun(ch, d.anr_run);
    SetRXAANFRun(ch, d.anf_run);
    SetRXASNBARun(ch, d.snb_run);
    SetRXAPreGenMode(ch, d.pregen_mode);
    SetRXAPreGenToneMag(ch, d.pregen_tone_mag);
    SetRXAPreGenToneFreq(ch, d.pregen_tone_freq);
    SetRXAPreGenSweepFreq(ch, d.pregen_sweep_low, d.pregen_sweep_high);
    SetRXAPreGenSweepRate(ch, d.pregen_sweep_rate);
    SetRXAPreGenRun(ch, d.pregen_run);
    SetRXAPanelGain1(ch, d.panel_gain);
    SetRXAPanelPan(ch, d.panel_pan);
    SetRXAPanelBinaural(ch, d.panel_binaural);
    SetRXAPanelRun(ch, d.panel_run);
    SetRXAEQProfile(ch, d.eq_points, d.eq_freq, d.eq_gain);
    SetRXAEQRun(ch, d.eq_run);
}

struct RxChannel {
    int channel, in_size, in_rate, dsp_size, dsp_rate, out_size, out_rate;
    long next = 0;

    RxChannel(int ch, int in_sz, int in_rt, int dsp_sz, int dsp_rt, int out_rt)
        : channel(ch), in_size(in_sz), in_rate(in_rt), dsp_size(dsp_sz), dsp_rate(dsp_rt),
          out_size(static_cast<int>(dsp_sz / (static_cast<double>(dsp_rt) / out_rt))), out_rate(out_rt)
    {
        OpenChannel(channel, in_size, dsp_size, in_rate, dsp_rate, out_rate, 0, 0, 0.01, 0.025, 0.0, 0.01, 1);
    }
    ~RxChannel() { CloseChannel(channel); }
    RxChannel(const RxChannel &) = delete;
    RxChannel &operator=(const RxChannel &) = delete;

    void start() { SetChannelState(channel, 1, 0); }
    Audio run(const Source &source, double seconds)
    {
        const int blocks = static_cast<int>(std::ceil(seconds * in_rate / in_size));
        return run_channel(channel, in_size, out_size, source, blocks, next);
    }
    size_t at(double seconds) const { return static_cast<size_t>(seconds * out_rate); }
};

}  // namespace sig

#endif
