/*
 * Computes the FIR taps of the transmit chain and runs its recursive FM pre-emphasis. A caller
 * picks a length, lets a design fill a buffer of at least that many taps, then loads them into a
 * convolver. Both designs are centred on (taps - 1) / 2, which is their delay in samples. They
 * keep nothing between calls; PreEmphasis carries filter history from sample to sample until its
 * reset.
 */
#include "wdsp/tx_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wdsp {

namespace {
constexpr double kWindowLobes = 7.0;     // main-lobe width of the 7-term window, in bins
constexpr double kTransitionHz = 490.0;  // that width at the filter length below
constexpr double kEdgeFraction = 0.49;   // keep band edges inside Nyquist

double window_at(unsigned k, unsigned taps, int window)
{
    return window == 0 ? liquid_blackmanharris(k, taps) : liquid_blackmanharris7(k, taps);
}

double sinc_at(double t, double cutoff)
{
    // The quotient is undefined at t = 0, which an odd length meets at its middle tap; the limit
    // there is 2 * cutoff.
    return t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
}

// Gain of an equaliser profile at f: dB interpolated between the points,
// held beyond the last one.
double profile_gain(double f, const double *freq, const double *gain_db, int points)
{
    // Serves frequencies below the first point. The lookups need points >= 1 and freq in ascending
    // order.
    double db = gain_db[0];
    if (f >= freq[points - 1]) {
        db = gain_db[points - 1];
    } else {
        for (int p = 0; p + 1 < points; ++p) {
            // With 0 dB at 100 Hz and 6 dB at 300 Hz, 200 Hz gives t = 0.5 and 3 dB. Two points at
            // one frequency match no f, so the gain steps there.
            if (f >= freq[p] && f < freq[p + 1]) {
                const double t = (f - freq[p]) / std::max(freq[p + 1] - freq[p], 1e-9);
                db = gain_db[p] + t * (gain_db[p + 1] - gain_db[p]);
                break;
            }
        }
    }
    return std::pow(10.0, db / 20.0);
}
}  // namespace

unsigned tx_filter_length(int rate)
{
    const double n = kWindowLobes * std::max(rate, 1000) / kTransitionHz;
    // 48000 Hz gives 685.7, rounded up to 686 and made odd as 687. Both clamp limits are odd too;
    // above about 287 kHz the upper one holds and the transition widens.
    unsigned taps = static_cast<unsigned>(std::ceil(n)) | 1u;
    return std::clamp(taps, 63u, 4095u);
}

void design_complex_bandpass(cfloat *out, unsigned taps, double rate, double low, double high, int window)
{
    const double edge = kEdgeFraction * rate;
    low = std::clamp(low, -edge, edge);
    high = std::clamp(high, -edge, edge);
    if (high < low)
        std::swap(low, high);
    // A low-pass of half the width, shifted to the centre of the band.
    const double half_width = std::max((high - low) / 2.0, 1.0) / rate;
    const double centre = (high + low) / 2.0 / rate;
    const double mid = (taps - 1) / 2.0;
    // This sum is the low-pass gain at 0 Hz; dividing by it gives unit gain at the band's centre
    // after the shift.
    double sum = 0.0;
    for (unsigned k = 0; k < taps; ++k)
        sum += sinc_at(k - mid, half_width) * window_at(k, taps, window);
    for (unsigned k = 0; k < taps; ++k) {
        const double h = sinc_at(k - mid, half_width) * window_at(k, taps, window) / sum;
        const double w = 2.0 * std::numbers::pi * centre * (k - mid);
        out[k] = cfloat(static_cast<float>(h * std::cos(w)), static_cast<float>(h * std::sin(w)));
    }
}

void design_equaliser(cfloat *out, unsigned taps, double rate, const double *freq, const double *gain_db,
                      int points)
{
    // Frequency sampling on a grid of taps points, then a Hann window.
    const unsigned grid = taps;
    const unsigned half = grid / 2;
    const double mid = (taps - 1) / 2.0;
    for (unsigned n = 0; n < taps; ++n) {
        double acc = profile_gain(0.0, freq, gain_db, points);
        for (unsigned k = 1; k <= half; ++k) {
            // A bin also stands for its negative frequency, hence 2; the Nyquist bin of an even
            // grid has no partner and counts once.
            const double weight = (2 * k == grid) ? 1.0 : 2.0;
            acc += weight * profile_gain(k * rate / grid, freq, gain_db, points) *
                   std::cos(2.0 * std::numbers::pi * k * (n - mid) / grid);
        }
        // The offset by one keeps the end taps from being zero.
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (n + 1) / (taps + 1));
        out[n] = cfloat(static_cast<float>(acc / grid * window), 0.0f);
    }
}

namespace {
// Bilinear transform of (1 + s/w1) / (1 + s/w2), scaled to unity at 1 kHz.
iirfilt_rrrf make_preemphasis(double rate)
{
    const double w1 = 2.0 * std::numbers::pi * 300.0;
    const double w2 = 2.0 * std::numbers::pi * 3000.0;
    const double k = 2.0 * rate;
    const double w = 2.0 * std::numbers::pi * 1000.0;
    // Works out as 1.054 / 3.480 = 0.303, which is also the gain at 0 Hz; at Nyquist the gain is
    // ten times that.
    const double g = std::hypot(1.0, w / w2) / std::hypot(1.0, w / w1);
    const double a0 = 1.0 + k / w2;
    float b[2] = {static_cast<float>(g * (1.0 + k / w1) / a0), static_cast<float>(g * (1.0 - k / w1) / a0)};
    float a[2] = {1.0f, static_cast<float>((1.0 - k / w2) / a0)};
    return iirfilt_rrrf_create(b, 2, a, 2);
}
}  // namespace

PreEmphasis::PreEmphasis(double rate) : filter_(make_preemphasis(rate)) {}

PreEmphasis::~PreEmphasis() { iirfilt_rrrf_destroy(filter_); }

void PreEmphasis::reset() { iirfilt_rrrf_reset(filter_); }

float PreEmphasis::step(float x)
{
    float y;
    iirfilt_rrrf_execute(filter_, x, &y);
    return y;
}

}  // namespace wdsp
