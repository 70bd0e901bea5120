// Turns a filter's taps into the minimum-phase filter of the same magnitude
// (folded real cepstrum), so the pass-band delay drops from half the filter
// to a few milliseconds. Plans and buffers are made once; convert() allocates
// nothing and may run inside the exchange.
#ifndef ORVEX_WDSP_RX_MIN_PHASE_H
#define ORVEX_WDSP_RX_MIN_PHASE_H

#include <complex>
#include <fftw3.h>

namespace wdsp {

using cfloat = std::complex<float>;

class MinimumPhase {
public:
    explicit MinimumPhase(int max_taps);
    ~MinimumPhase();
    MinimumPhase(const MinimumPhase &) = delete;
    MinimumPhase &operator=(const MinimumPhase &) = delete;

    // taps[0..count) in place; count <= max_taps.
    void convert(cfloat *taps, int count);

private:
    int max_taps_;
    int size_;  // transform length, eight times the taps against cepstral aliasing
    fftw_complex *buffer_;
    fftw_plan forward_, backward_;
};

}  // namespace wdsp

#endif
