// Overlap-save FIR filter on fixed blocks of complex samples: taps of up to
// `block` coefficients, FFT of twice the block. New taps are taken without
// allocating, so a pass-band change can happen inside the exchange.
#ifndef ORVEX_WDSP_COMMON_FFT_CONVOLVER_H
#define ORVEX_WDSP_COMMON_FFT_CONVOLVER_H

#include <complex>
#include <fftw3.h>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;

class FftConvolver {
public:
    explicit FftConvolver(int block);
    ~FftConvolver();
    FftConvolver(const FftConvolver &) = delete;
    FftConvolver &operator=(const FftConvolver &) = delete;

    int block() const { return block_; }
    // count <= block; shorter sets are zero-padded.
    void set_taps(const cfloat *taps, int count);
    void set_taps(const std::vector<cfloat> &taps) { set_taps(taps.data(), static_cast<int>(taps.size())); }
    // Filters exactly block() samples in place.
    void process(cfloat *samples);
    void reset();

private:
    int block_;
    int fft_size_;
    cfloat *time_;
    cfloat *freq_;
    std::vector<cfloat> response_;
    std::vector<cfloat> history_;
    fftwf_plan forward_;
    fftwf_plan backward_;
};

}  // namespace wdsp

#endif
