/*
 * Generates the keying tone block by block from one shared oscillator. tone_init sets the step per
 * sample and restarts the phase; tone_generate carries the phase from call to call, so blocks join
 * without a jump.
 */
#include "dsp/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ToneOscillator tone_oscillator{};

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Smooth step with zero first and second derivative at both ends.
double envelope(double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // Halfway, x = 0.5 gives 0.125 * (10 - 6) = 0.5.
    return x * x * x * (10.0 + x * (-15.0 + 6.0 * x));
}

}  // namespace

void tone_init(double frequency_hz, double sample_rate, double amplitude)
{
    ToneOscillator &t = tone_oscillator;
    t.frequency = frequency_hz;
    t.rate = sample_rate;
    t.amplitude = amplitude;
    t.phase = 0.0;
    // 600 Hz at 48000 turns 2pi/80 per sample, a full circle in 80.
    t.phase_step = sample_rate > 0.0 ? kTwoPi * frequency_hz / sample_rate : 0.0;
    t.cos_step = std::cos(t.phase_step);
    t.sin_step = std::sin(t.phase_step);
}

int tone_generate(double *iq, int count, int ramp_up, int ramp_down)
{
    ToneOscillator &t = tone_oscillator;
    // Starting afresh from the phase keeps rounding in the rotation below from building up over
    // blocks.
    double c = std::cos(t.phase);
    double s = std::sin(t.phase);
    for (int i = 0; i < count; i++) {
        iq[2 * i] = t.amplitude * c;
        iq[2 * i + 1] = -t.amplitude * s;
        t.phase += t.phase_step;
        // One correction is enough while the frequency stays below the sample rate.
        if (t.phase >= kTwoPi)
            t.phase -= kTwoPi;
        else if (t.phase < 0.0)
            t.phase += kTwoPi;
        const double c_next = c * t.cos_step - s * t.sin_step;
        s = c * t.sin_step + s * t.cos_step;
        c = c_next;
    }
    const int ramp = std::min(kToneRampSamples, count);
    if (ramp_up)
        for (int j = 0; j < ramp; j++) {
            const double e = envelope(double(j) / kToneRampSamples);
            iq[2 * j] *= e;
            iq[2 * j + 1] *= e;
        }
    if (ramp_down)
        for (int k = count - ramp; k < count; k++) {
            // Falls from 1 to 1/128 at the last sample.
            const double e = envelope(double(count - k) / kToneRampSamples);
            iq[2 * k] *= e;
            iq[2 * k + 1] *= e;
        }
    return 0;
}
