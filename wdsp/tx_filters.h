// Filter designs of the transmit chain; the filters run as FFT convolutions.
#ifndef ORVEX_WDSP_TX_FILTERS_H
#define ORVEX_WDSP_TX_FILTERS_H

#include <complex>

#include <liquid/liquid.h>

namespace wdsp {

using cfloat = std::complex<float>;

// Odd FIR length that keeps the transition band near 500 Hz at any rate.
unsigned tx_filter_length(int rate);

// The designs write taps values to out and allocate nothing, so they can run
// between two blocks of the exchange.

// Complex band-pass from low to high Hz (signed), unit gain in the pass band;
// a windowed sinc with the 4-term (window 0) or 7-term (any other) Blackman-Harris window.
void design_complex_bandpass(cfloat *out, unsigned taps, double rate, double low, double high, int window);

// Real FIR (as complex taps) following an equaliser profile of points >= 1:
// gains in dB at the given points, linear in between, held beyond the last.
void design_equaliser(cfloat *out, unsigned taps, double rate, const double *freq, const double *gain_db,
                      int points);

// First-order FM pre-emphasis (corners 300 Hz and 3 kHz), unity gain at 1 kHz
// so a 1 kHz tone deviates by exactly the set deviation.
class PreEmphasis {
public:
    explicit PreEmphasis(double rate);
    ~PreEmphasis();
    PreEmphasis(const PreEmphasis &) = delete;
    PreEmphasis &operator=(const PreEmphasis &) = delete;
    float step(float x);
    void reset();

private:
    iirfilt_rrrf filter_;
};

}  // namespace wdsp

#endif
