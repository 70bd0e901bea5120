// Tap designs for the FFT filters of the receive chain. Each writes into the
// caller's vector without growing it, so a design may run inside the exchange.
#ifndef ORVEX_WDSP_RX_FILTER_DESIGN_H
#define ORVEX_WDSP_RX_FILTER_DESIGN_H

#include <complex>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;

// Complex band-pass of n taps from low to high Hz (signed, clamped to
// +-rate/2); scratch holds n floats.
void design_bandpass(double low, double high, double rate, cfloat *taps, int n, float *scratch);

// Linear-phase equaliser through (freq[i], gain_db[i]), gains interpolated in
// dB between points and held flat beyond the last one; bins holds at least
// taps.size() / 2 + 1 floats.
void design_equalizer(int points, const double *freq, const double *gain_db, double rate,
                      std::vector<cfloat> &taps, std::vector<float> &bins);

}  // namespace wdsp

#endif
