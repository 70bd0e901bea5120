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

double rms(const std::vector<double> &x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / double(x.size()));
}
