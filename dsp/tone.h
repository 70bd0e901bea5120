// The CW keying tone: a phase-continuous complex oscillator turning at minus
// its frequency, with smooth ramps at the start and end of a block.
#pragma once

struct ToneOscillator {
    double frequency;
    double rate;
    double amplitude;
    double phase;  // radians, in [0, 2pi)
    double phase_step;
    double cos_step;
    double sin_step;
};

extern ToneOscillator tone_oscillator;

constexpr int kToneRampSamples = 128;

void tone_init(double frequency_hz, double sample_rate, double amplitude);
// Writes count (I, Q) samples into iq, continuing from the stored phase;
// ramp_up and ramp_down shape the first and last 128 samples (a shorter
// block gets the first or last part of a ramp).
int tone_generate(double *iq, int count, int ramp_up, int ramp_down);
