// Polyphase sample-rate converter over complex samples, Kaiser low-pass whose
// transition lies between 0.35 and 0.65 of the lower rate, so nothing folds
// below 0.35 of it. It keeps the position of its next output across blocks:
// built for fixed blocks it gives exactly out_count samples for every
// in_count; built for a ratio it gives blocks of varying size whose total
// never drifts from the ratio. Single precision serves the transmit side,
// double the receive chain.
#ifndef ORVEX_WDSP_COMMON_RATE_CONVERTER_H
#define ORVEX_WDSP_COMMON_RATE_CONVERTER_H

#include <complex>
#include <cstdint>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;

// out/in of a conversion: interp outputs for every decim inputs.
struct RateRatio {
    int64_t interp = 1;
    int64_t decim = 1;
};

template <typename Real> class RateConverterOf {
public:
    using Sample = std::complex<Real>;

    // Fixed blocks: in_count samples in, out_count out, every block.
    RateConverterOf(int in_count, int out_count);
    // Blocks of at most max_in samples, converted at the ratio.
    RateConverterOf(RateRatio ratio, int max_in);

    int in_count() const { return in_count_; }
    int out_count() const { return out_count_; }
    // Most outputs one block of max_in samples gives.
    int max_out() const;
    // in: in_count samples; out: out_count samples (may not alias in).
    void process(const Sample *in, Sample *out) { process(in, in_count_, out); }
    // in: n samples (at most the block size); returns the outputs written.
    int process(const Sample *in, int n, Sample *out);
    // A block of n silent samples: returns how many (silent) outputs it gives.
    int skip(int n);
    // Clears the history; the output position runs on.
    void reset();

private:
    void design();
    int outputs_for(int n) const;

    int in_count_;
    int out_count_;
    int64_t interp_ = 1;  // P of the reduced ratio P/Q
    int64_t decim_ = 1;   // Q
    int64_t next_ = 0;    // the next output's place past the history, in 1/P of an input
    int phase_count_ = 1;  // P, or fewer rows chosen nearest when P is very large
    int taps_per_phase_ = 0;
    std::vector<Real> phases_;    // phase_count_ rows of taps_per_phase_, each reversed
    std::vector<Sample> buffer_;  // taps_per_phase_-1 samples of history, then as many of the block
};

using RateConverter = RateConverterOf<float>;
using RateConverterDouble = RateConverterOf<double>;

}  // namespace wdsp

#endif
