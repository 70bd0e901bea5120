/*
 * Computes FIR taps into buffers the caller owns, using a second buffer for intermediate values.
 * The band-pass begins as a Kaiser low-pass half the band wide, which is scaled and then rotated
 * up to the band's centre. The equaliser samples its dB curve on frequency bins and transforms
 * them back into windowed real taps.
 */
#include "wdsp/rx_filter_design.h"

#include <algorithm>
#include <cmath>
#include <liquid/liquid.h>

namespace wdsp {

namespace {

constexpr float kStopBandDb = 120.0f;
constexpr double kSmallestWidthHz = 10.0;

// Needs at least one point, with frequencies ascending. Between 1000 Hz at 0 dB and 2000 Hz at -6
// dB, 1500 Hz gives t = 0.5 and so -3 dB.
double gain_at(int points, const double *freq, const double *gain_db, double f)
{
    if (f <= freq[0])
        return gain_db[0];
    for (int i = 1; i < points; ++i)
        if (f <= freq[i]) {
            const double span = freq[i] - freq[i - 1];
            const double t = span > 0.0 ? (f - freq[i - 1]) / span : 1.0;
            return gain_db[i - 1] + t * (gain_db[i] - gain_db[i - 1]);
        }
    return gain_db[points - 1];
}

}  // namespace

void design_bandpass(double low, double high, double rate, cfloat *taps, int n, float *scratch)
{
    const double nyquist = 0.5 * rate;
    low = std::clamp(low, -nyquist, nyquist);
    high = std::clamp(high, -nyquist, nyquist);
    if (low > high)
        std::swap(low, high);
    // Equal edges would give a cut-off of zero; 100..100 Hz becomes 95..105 Hz.
    if (high - low < kSmallestWidthHz) {
        const double centre = 0.5 * (low + high);
        low = centre - 0.5 * kSmallestWidthHz;
        high = centre + 0.5 * kSmallestWidthHz;
    }
    // In cycles per sample: 300..3000 Hz at 48000 gives a centre of 0.034375 and a cut-off of
    // 0.028125.
    const double centre = 0.5 * (low + high) / rate;
    // liquid wants a cut-off strictly below half the rate.
    const float cutoff = static_cast<float>(std::min(0.5 * (high - low) / rate, 0.4999));
    liquid_firdes_kaiser(static_cast<unsigned>(n), cutoff, kStopBandDb, 0.0f, scratch);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += scratch[k];
    // Dividing by the sum gives unity gain at the band's centre once the taps are rotated.
    const double scale = sum != 0.0 ? 1.0 / sum : 1.0;
    const double middle = 0.5 * (n - 1);
    for (int k = 0; k < n; ++k) {
        const double phase = 2.0 * M_PI * centre * (k - middle);
        taps[k] = cfloat(static_cast<float>(scale * scratch[k] * std::cos(phase)),
                         static_cast<float>(scale * scratch[k] * std::sin(phase)));
    }
}

void design_equalizer(int points, const double *freq, const double *gain_db, double rate,
                      std::vector<cfloat> &taps, std::vector<float> &bins)
{
    const int n = static_cast<int>(taps.size());
    std::fill(taps.begin(), taps.end(), cfloat());
    const int half = n / 2;
    // With no points the filter is a single unit tap, a pure delay of n / 2 samples, close to the
    // designed filter's (n - 1) / 2.
    if (points <= 0 || n <= 0 || static_cast<int>(bins.size()) <= half) {
        if (n > 0)
            taps[static_cast<size_t>(half)] = 1.0f;
        return;
    }
    for (int b = 0; b <= half; ++b)
        bins[static_cast<size_t>(b)] = static_cast<float>(std::pow(10.0, gain_at(points, freq, gain_db, b * rate / n) / 20.0));
    // Zero-phase response on n bins brought back by a cosine sum (a rotating
    // phasor per tap), symmetric about the middle, shaped by a Hann window.
    const double middle = 0.5 * (n - 1);
    for (int k = 0; k < n; ++k) {
        const double t = k - middle;
        const std::complex<double> step = std::polar(1.0, 2.0 * M_PI * t / n);
        std::complex<double> phasor = step;
        double h = bins[0];
        // Each bin counts twice, for itself and its negative-frequency mirror, except bin 0 and,
        // for even n, the bin at half the rate, which have none.
        for (int b = 1; b <= half; ++b, phasor *= step)
            h += (b == half && n % 2 == 0 ? 1.0 : 2.0) * bins[static_cast<size_t>(b)] * phasor.real();
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * (k + 0.5) / n);
        taps[static_cast<size_t>(k)] = cfloat(static_cast<float>(h * window / n), 0.0f);
    }
}

}  // namespace wdsp
