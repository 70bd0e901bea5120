#include "wdsp/common/phase_shifter.h"

#include <cmath>

namespace wdsp {

void PhaseShifter::set_shift(double hz)
{
    shift_ = hz;
    step_ = std::polar(1.0, -2.0 * M_PI * hz / rate_);
}

void PhaseShifter::process(std::complex<double> *samples, int count)
{
    if (shift_ == 0.0)
        return;
    // Eight phasors a sample apart, each stepped by the eighth power of the
    // step: independent lanes the compiler can vectorise, written out
    // because std::complex products check for NaNs on every sample.
    constexpr int kLanes = 8;
    double pr[kLanes], pi[kLanes];
    double r = phasor_.real(), i = phasor_.imag();
    const double sr = step_.real(), si = step_.imag();
    for (int l = 0; l < kLanes; ++l) {
        pr[l] = r;
        pi[l] = i;
        const double t = r * sr - i * si;
        i = r * si + i * sr;
        r = t;
    }
    const std::complex<double> leap = std::pow(step_, kLanes);
    const double lr = leap.real(), li = leap.imag();
    double *v = reinterpret_cast<double *>(samples);
    int n = 0;
    for (; n + kLanes <= count; n += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            const double zr = v[2 * (n + l)], zi = v[2 * (n + l) + 1];
            v[2 * (n + l)] = zr * pr[l] - zi * pi[l];
            v[2 * (n + l) + 1] = zr * pi[l] + zi * pr[l];
        }
        for (int l = 0; l < kLanes; ++l) {
            const double t = pr[l] * lr - pi[l] * li;
            pi[l] = pr[l] * li + pi[l] * lr;
            pr[l] = t;
        }
    }
    // The tail, one sample at a time from the first lane.
    r = pr[0];
    i = pi[0];
    for (; n < count; ++n) {
        const double zr = v[2 * n], zi = v[2 * n + 1];
        v[2 * n] = zr * r - zi * i;
        v[2 * n + 1] = zr * i + zi * r;
        const double t = r * sr - i * si;
        i = r * si + i * sr;
        r = t;
    }
    const double norm = std::sqrt(r * r + i * i);
    phasor_ = std::complex<double>(r / norm, i / norm);
}

}  // namespace wdsp
