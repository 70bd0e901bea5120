#include "tests/dsp/signal_measure.h"

#include <cmath>
#include <numbers>

double tone_amplitude(const std::vector<double> &x, double hz, double rate)
{
    std::vector<std::complex<double>> c(x.begin(), x.end());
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

double rms(const std::vector<double> &x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / double(x.size()));
}
