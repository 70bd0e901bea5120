#include "wdsp/common/phase_shifter.h"

#include <cmath>

namespace wdsp {

void PhaseShifter::set_shift(double hz)
{
    shift_ = hz;
    step_ = std::polar(1.0, -2.0 * M_PI * hz / rate_);
}

void PhaseShifter::process(std::complex<float> *samples, int count)
{
    if (shift_ == 0.0)
        return;
    // Written out: std::complex products check for NaNs on every sample.
    double pr = phasor_.real(), pi = phasor_.imag();
    const double sr = step_.real(), si = step_.imag();
    for (int n = 0; n < count; ++n) {
        const double zr = samples[n].real(), zi = samples[n].imag();
        samples[n] = std::complex<float>(static_cast<float>(zr * pr - zi * pi), static_cast<float>(zr * pi + zi * pr));
        const double r = pr * sr - pi * si;
        pi = pr * si + pi * sr;
        pr = r;
    }
    const double norm = std::sqrt(pr * pr + pi * pi);
    phasor_ = std::complex<double>(pr / norm, pi / norm);
}

}  // namespace wdsp
