// Signal generation and measurement shared by the engine's support tests.
// Complex streams are (Q, I) pairs: pair k is buf[2k+1] + j*buf[2k].
#ifndef ORVEX_TESTS_WDSP_SUPPORT_MEASURE_H
#define ORVEX_TESTS_WDSP_SUPPORT_MEASURE_H

#include <cmath>
#include <complex>
#include <algorithm>
#include <numbers>
#include <vector>

namespace measure {

using cd = std::complex<double>;

inline double db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-30)); }

inline cd pair_at(const std::vector<double> &qi, size_t k) { return {qi[2 * k + 1], qi[2 * k]}; }

// Largest magnitude of the pairs [from, to).
inline double peak_magnitude(const std::vector<double> &qi, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t k = from; k < to; ++k)
        peak = std::max(peak, std::abs(pair_at(qi, k)));
    return peak;
}

// Blackman-Harris weight of sample k of n: keeps a tone's leakage below
// -90 dB a few hundred hertz away, so nearby components do not mix in.
inline double weight(size_t k, size_t n)
{
    const double x = 2.0 * std::numbers::pi * (k + 0.5) / static_cast<double>(n);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

// Complex amplitude of the component at f Hz over pairs [from, to).
inline double complex_tone(const std::vector<double> &qi, double rate, double f, size_t from, size_t to)
{
    cd acc = 0.0;
    double norm = 0.0;
    for (size_t k = from; k < to; ++k) {
        const double w = weight(k - from, to - from);
        acc += w * pair_at(qi, k) * std::polar(1.0, -2.0 * std::numbers::pi * f * k / rate);
        norm += w;
    }
    return std::abs(acc) / norm;
}

// Amplitude of a real cosine at f Hz in samples [from, to) taken every stride.
inline double real_tone(const std::vector<double> &x, double rate, double f, size_t from, size_t to,
                        size_t stride = 1, size_t offset = 0)
{
    cd acc = 0.0;
    double norm = 0.0;
    for (size_t k = from; k < to; ++k) {
        const double w = weight(k - from, to - from);
        acc += w * x[k * stride + offset] * std::polar(1.0, -2.0 * std::numbers::pi * f * k / rate);
        norm += w;
    }
    return 2.0 * std::abs(acc) / norm;
}

// Interleaved (Q, I) pairs of a complex tone a * exp(j 2 pi f t).
inline std::vector<double> complex_tone_qi(size_t n, double rate, double f, double a, double phase = 0.0)
{
    std::vector<double> qi(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const cd z = std::polar(a, 2.0 * std::numbers::pi * f * k / rate + phase);
        qi[2 * k] = z.imag();
        qi[2 * k + 1] = z.real();
    }
    return qi;
}

// Stereo frames carrying a * cos(2 pi f t) on the left and right channels.
inline std::vector<double> stereo_tone(size_t n, double rate, double f, double left, double right)
{
    std::vector<double> lr(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const double c = std::cos(2.0 * std::numbers::pi * f * k / rate);
        lr[2 * k] = left * c;
        lr[2 * k + 1] = right * c;
    }
    return lr;
}

}  // namespace measure

#endif
