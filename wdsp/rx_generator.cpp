/*
 * Overwrites a block with a tone, noise, a sweep or, for an unknown mode, silence; phase and sweep
 * position persist between calls, so tones continue smoothly across blocks.
 */
#include "wdsp/rx_generator.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

void TestGenerator::generate(cdouble *samples, int count)
{
    const double magnitude = settings_.magnitude;
    const double low = std::min(settings_.sweep_low, settings_.sweep_high);
    const double high = std::max(settings_.sweep_low, settings_.sweep_high);
    for (int n = 0; n < count; ++n) {
        double freq = settings_.tone_freq;
        switch (settings_.mode) {
        case 0:
            break;
        case 1:
            samples[n] = magnitude * cdouble(normal_(random_), normal_(random_));
            continue;
        case 2:
            // Also restarts the sweep when new limits leave the old position outside them.
            if (sweep_freq_ < low || sweep_freq_ > high)
                sweep_freq_ = low;
            freq = sweep_freq_;
            // The rate is in Hz per second: 4800 at 48000 samples per second adds 0.1 Hz each
            // sample.
            sweep_freq_ += settings_.sweep_rate / rate_;
            break;
        default:
            samples[n] = cdouble();
            continue;
        }
        samples[n] = std::polar(magnitude, phase_);
        phase_ = std::fmod(phase_ + 2.0 * M_PI * freq / rate_, 2.0 * M_PI);
    }
}

}  // namespace wdsp
