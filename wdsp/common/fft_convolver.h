// Overlap-save FIR filter on fixed blocks of complex samples: taps of up to
// `block` coefficients, FFT of twice the block. New taps are taken without
// allocating, so a pass-band change can happen inside the exchange.
// Single precision serves the transmit chain; the receive chain filters in
// double, so its audio carries no rounding noise of its own within 150 dB.
#ifndef ORVEX_WDSP_COMMON_FFT_CONVOLVER_H
#define ORVEX_WDSP_COMMON_FFT_CONVOLVER_H

#include <complex>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;

template <typename Real> class FftConvolverOf {
public:
    using Sample = std::complex<Real>;

    explicit FftConvolverOf(int block);
    ~FftConvolverOf();
    FftConvolverOf(const FftConvolverOf &) = delete;
    FftConvolverOf &operator=(const FftConvolverOf &) = delete;

    int block() const { return block_; }
    // count <= block; shorter sets are zero-padded.
    void set_taps(const cfloat *taps, int count);
    void set_taps(const std::vector<cfloat> &taps) { set_taps(taps.data(), static_cast<int>(taps.size())); }
    // Filters exactly block() samples in place.
    void process(Sample *samples);
    void reset();
    // Whether the transforms run on measured plans (see fftw_planner.h).
    bool plans_measured() const { return measured_; }

private:
    void make_plans();  // takes the planner lock
    void destroy_plans();

    int block_;
    int fft_size_;
    // The input: the previous block in one half, the new one in the other.
    // Each new block goes over the older half, which leaves the input turned
    // by a block every other time; the filtered block then comes out in the
    // half it went in, so no block is moved in between.
    Sample *time_;
    // The spectrum, transformed back where it is: one array less to bring
    // into the cache at each block.
    Sample *freq_;
    bool newest_first_ = false;  // the newest block fills the first half
    Sample *response_;
    void *forward_ = nullptr;  // the FFTW plan of this precision
    void *backward_ = nullptr;
    unsigned planned_at_ = 0;  // the measured plans' generation the plans were made at
    bool measured_ = false;
};

using FftConvolver = FftConvolverOf<float>;
using FftConvolverDouble = FftConvolverOf<double>;

}  // namespace wdsp

#endif
