/*
 * Makes complex test samples one at a time from phasors whose phases survive a change of setup. A
 * sweep also keeps its present frequency, which configure seeds and next moves on after each
 * sample.
 */
#include "wdsp/tx_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "wdsp/tx_chain.h"

namespace wdsp {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The phasor at phase, then phase advanced by f Hz and kept within one turn.
std::complex<double> advance(double &phase, double f, double rate)
{
    const std::complex<double> y(std::cos(phase), std::sin(phase));
    phase += kTwoPi * f / rate;
    if (std::abs(phase) > std::numbers::pi)
        phase = std::remainder(phase, kTwoPi);
    return y;
}
}  // namespace

void TxGenerator::configure(const GeneratorSetup &setup)
{
    // Restarts on entering the sweep or on a new f1; a change of f2, level or rate carries on from
    // the present frequency.
    if (setup.mode == kGenSweep && (setup_.mode != kGenSweep || setup.f1 != setup_.f1))
        sweep_freq_ = setup.f1;
    setup_ = setup;
}

std::complex<double> TxGenerator::next()
{
    switch (setup_.mode) {
    case kGenTone:
        return setup_.m1 * advance(phase1_, setup_.f1, rate_);
    case kGenTwoTone:
        return setup_.m1 * advance(phase1_, setup_.f1, rate_) + setup_.m2 * advance(phase2_, setup_.f2, rate_);
    case kGenSweep: {
        const std::complex<double> y = setup_.m1 * advance(phase1_, sweep_freq_, rate_);
        const double lo = std::min(setup_.f1, setup_.f2);
        const double hi = std::max(setup_.f1, setup_.f2);
        sweep_freq_ += (setup_.f2 >= setup_.f1 ? 1.0 : -1.0) * setup_.sweep_rate / rate_;
        // At 48000 Hz a sweep_rate of 1000 moves 0.0208 Hz per sample. Past either end the
        // frequency jumps to f1 while the phase runs on.
        if (sweep_freq_ > hi || sweep_freq_ < lo)
            sweep_freq_ = setup_.f1;
        return y;
    }
    default:
        return {0.0, 0.0};
    }
}

}  // namespace wdsp
