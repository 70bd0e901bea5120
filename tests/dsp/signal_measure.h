// Measures of generated and captured signals: tone level by correlation,
// and the strongest frequency of a complex block.
#pragma once

#include <complex>
#include <vector>

// Amplitude of the component at `hz` in real samples at `rate` (a full-scale
// sine gives 1.0).
double tone_amplitude(const std::vector<double> &x, double hz, double rate);
// Magnitude of the component at `hz` (signed) in complex samples at `rate`.
double complex_tone_amplitude(const std::vector<std::complex<double>> &x, double hz, double rate);
// Root mean square of the samples.
double rms(const std::vector<double> &x);
