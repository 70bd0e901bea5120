// Frequency shift by a rotating phasor kept in double precision and
// re-normalised every block: spur-free, where a table NCO leaves spurs above
// the stop band of the filters behind it.
#ifndef ORVEX_WDSP_COMMON_PHASE_SHIFTER_H
#define ORVEX_WDSP_COMMON_PHASE_SHIFTER_H

#include <complex>

namespace wdsp {

class PhaseShifter {
public:
    explicit PhaseShifter(double rate) : rate_(rate > 0.0 ? rate : 1.0) {}
    // Moves the component at +hz to 0 Hz.
    void set_shift(double hz);
    void process(std::complex<double> *samples, int count);
    void reset() { phasor_ = 1.0; }

private:
    double rate_;
    double shift_ = 0.0;
    std::complex<double> phasor_ = 1.0;
    std::complex<double> step_ = 1.0;
};

}  // namespace wdsp

#endif
