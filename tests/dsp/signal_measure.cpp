/*
 * Reduces sample vectors to single figures, mostly by correlating them with a rotating phasor.
 * tone_amplitude goes through complex_tone_amplitude, while the fit and the band ratio run their
 * own loops. Empty input gives zeros, and a floor of 1e-300 keeps the dB quotients from dividing
 * by zero.
 */
#include "tests/dsp/signal_measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double tone_amplitude(const std::vector<double> &x, double hz, double rate)
{
    std::vector<std::complex<double>> c(x.begin(), x.end());
    // A real sine splits evenly between +hz and -hz, so amplitude 1.0 correlates as 0.5 and is
    // doubled. At 0 Hz nothing splits, and the result is twice the mean's magnitude.
    return 2.0 * complex_tone_amplitude(c, hz, rate);
}

double complex_tone_amplitude(const std::vector<std::complex<double>> &x, double hz, double rate)
{
    if (x.empty())
        return 0.0;
    std::complex<double> sum = 0.0;
    const double w = -2.0 * std::numbers::pi * hz / rate;
    for (size_t k = 0; k < x.size(); k++)
        sum += x[k] * std::polar(1.0, w * double(k));
    return std::abs(sum) / double(x.size());
}

ToneFit fit_complex_tone(const std::vector<std::complex<double>> &x, double hz, double rate, size_t from)
{
    if (from >= x.size())
        return {};
    // Both loops count phase from sample 0, not from `from`; they must share that origin or the
    // subtraction would leave a false rest.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double n = double(x.size() - from);
    std::complex<double> fit = 0.0;
    for (size_t k = from; k < x.size(); k++)
        fit += x[k] * std::polar(1.0, -w * double(k));
    fit /= n;
    double rest = 0.0;
    for (size_t k = from; k < x.size(); k++)
        rest += std::norm(x[k] - fit * std::polar(1.0, w * double(k)));
    rest /= n;
    return {std::abs(fit), 10.0 * std::log10(std::norm(fit) / std::max(rest, 1e-300))};
}

double tone_over_band_db(const std::vector<double> &x, double hz, double rate, double low, double high)
{
    constexpr double kToneHalfWidthHz = 20.0;
    const size_t n = x.size();
    if (n < 2)
        return 0.0;
    std::vector<double> windowed(n);
    for (size_t k = 0; k < n; k++)
        windowed[k] = x[k] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(k) / double(n - 1)));
    // With 48000 samples at 48000 Hz a bin is 1 Hz wide, so the tone takes 41 bins. low must not
    // be negative, as the bin index is unsigned.
    const double bin_hz = rate / double(n);
    double tone = 0.0, rest = 0.0;
    for (auto bin = size_t(std::ceil(low / bin_hz)); double(bin) * bin_hz <= high; bin++) {
        // One bin of the spectrum by a rotating phasor.
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * double(bin) / double(n));
        std::complex<double> turn = 1.0, sum = 0.0;
        for (double v : windowed) {
            sum += v * turn;
            turn *= step;
        }
        (std::abs(double(bin) * bin_hz - hz) <= kToneHalfWidthHz ? tone : rest) += std::norm(sum);
    }
    return 10.0 * std::log10(std::max(tone, 1e-300) / std::max(rest, 1e-300));
}

double rms(const std::vector<double> &x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / double(x.size()));
}
