// Measures of generated and captured signals: tone level by correlation,
// a tone fit and what it leaves over.
#pragma once

#include <complex>
#include <vector>

// Amplitude of the component at `hz` in real samples at `rate` (a full-scale
// sine gives 1.0).
double tone_amplitude(const std::vector<double> &x, double hz, double rate);
// Magnitude of the component at `hz` (signed) in complex samples at `rate`.
double complex_tone_amplitude(const std::vector<std::complex<double>> &x, double hz, double rate);
// A complex tone at `hz` fitted over samples [from, end) at `rate`: its
// amplitude, and how far above what is left over it stands, in dB. A gap, a
// repeated stretch or a phase step anywhere in the span shows in the rest.
struct ToneFit {
    double amplitude = 0.0;
    double sinad_db = 0.0;
};
ToneFit fit_complex_tone(const std::vector<std::complex<double>> &x, double hz, double rate, size_t from);
// How far the tone at `hz` in real samples at `rate` stands above the rest
// of the band [low, high] Hz, in dB: the power within 20 Hz of the tone over
// the power of everything else in the band (a Hann-windowed spectrum).
double tone_over_band_db(const std::vector<double> &x, double hz, double rate, double low, double high);
// Root mean square of the samples.
double rms(const std::vector<double> &x);
