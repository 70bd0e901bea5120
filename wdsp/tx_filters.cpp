#include "wdsp/tx_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wdsp {

namespace {
constexpr double kWindowLobes = 7.0;     // main-lobe width of the 7-term window, in bins
constexpr double kTransitionHz = 490.0;  // that width at the filter length below
constexpr double kEdgeFraction = 0.49;   // keep band edges inside Nyquist

// Windowed-sinc low-pass of unit gain at 0 Hz.
std::vector<float> windowed_lowpass(unsigned taps, double cutoff, int window)
{
    std::vector<float> h(taps);
    const double mid = (taps - 1) / 2.0;
    double sum = 0.0;
    for (unsigned k = 0; k < taps; ++k) {
        const double t = k - mid;
        const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
        const double w = window == 0 ? liquid_blackmanharris(k, taps) : liquid_blackmanharris7(k, taps);
        h[k] = static_cast<float>(sinc * w);
        sum += sinc * w;
    }
    for (float &v : h)
        v = static_cast<float>(v / sum);
    return h;
}
}  // namespace

unsigned tx_filter_length(int rate)
{
    const double n = kWindowLobes * std::max(rate, 1000) / kTransitionHz;
    unsigned taps = static_cast<unsigned>(std::ceil(n)) | 1u;
    return std::clamp(taps, 63u, 4095u);
}

std::vector<cfloat> design_complex_bandpass(unsigned taps, double rate, double low, double high, int window)
{
    const double edge = kEdgeFraction * rate;
    low = std::clamp(low, -edge, edge);
    high = std::clamp(high, -edge, edge);
    if (high < low)
        std::swap(low, high);
    const double half_width = std::max((high - low) / 2.0, 1.0) / rate;
    const double centre = (high + low) / 2.0 / rate;
    const std::vector<float> h = windowed_lowpass(taps, half_width, window);
    std::vector<cfloat> out(taps);
    const double mid = (taps - 1) / 2.0;
    for (unsigned k = 0; k < taps; ++k) {
        const double w = 2.0 * std::numbers::pi * centre * (k - mid);
        out[k] = cfloat(static_cast<float>(h[k] * std::cos(w)), static_cast<float>(h[k] * std::sin(w)));
    }
    return out;
}

std::vector<float> design_equaliser(unsigned taps, double rate, const double *freq,
                                    const double *gain_db, int points)
{
    // Frequency sampling on a grid of taps points, then a Hann window.
    const unsigned grid = taps;
    const unsigned half = grid / 2;
    std::vector<double> mag(half + 1, 1.0);
    for (unsigned k = 0; k <= half && points > 0; ++k) {
        const double f = k * rate / grid;
        double db = gain_db[0];
        if (f >= freq[points - 1]) {
            db = gain_db[points - 1];
        } else {
            for (int p = 0; p + 1 < points; ++p) {
                if (f >= freq[p] && f < freq[p + 1]) {
                    const double t = (f - freq[p]) / std::max(freq[p + 1] - freq[p], 1e-9);
                    db = gain_db[p] + t * (gain_db[p + 1] - gain_db[p]);
                    break;
                }
            }
        }
        mag[k] = std::pow(10.0, db / 20.0);
    }
    std::vector<float> h(taps);
    const double mid = (taps - 1) / 2.0;
    for (unsigned n = 0; n < taps; ++n) {
        double acc = mag[0];
        for (unsigned k = 1; k <= half; ++k) {
            const double weight = (2 * k == grid) ? 1.0 : 2.0;
            acc += weight * mag[k] * std::cos(2.0 * std::numbers::pi * k * (n - mid) / grid);
        }
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (n + 1) / (taps + 1));
        h[n] = static_cast<float>(acc / grid * window);
    }
    return h;
}

namespace {
// Bilinear transform of (1 + s/w1) / (1 + s/w2), scaled to unity at 1 kHz.
iirfilt_rrrf make_preemphasis(double rate)
{
    const double w1 = 2.0 * std::numbers::pi * 300.0;
    const double w2 = 2.0 * std::numbers::pi * 3000.0;
    const double k = 2.0 * rate;
    const double w = 2.0 * std::numbers::pi * 1000.0;
    const double g = std::hypot(1.0, w / w2) / std::hypot(1.0, w / w1);
    const double a0 = 1.0 + k / w2;
    float b[2] = {static_cast<float>(g * (1.0 + k / w1) / a0), static_cast<float>(g * (1.0 - k / w1) / a0)};
    float a[2] = {1.0f, static_cast<float>((1.0 - k / w2) / a0)};
    return iirfilt_rrrf_create(b, 2, a, 2);
}
}  // namespace

PreEmphasis::PreEmphasis(double rate) : filter_(make_preemphasis(rate)) {}

PreEmphasis::~PreEmphasis() { iirfilt_rrrf_destroy(filter_); }

float PreEmphasis::step(float x)
{
    float y;
    iirfilt_rrrf_execute(filter_, x, &y);
    return y;
}

}  // namespace wdsp
