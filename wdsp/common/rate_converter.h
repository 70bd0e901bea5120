// Rational sample-rate converter for fixed blocks: exactly out_count complex
// samples for every in_count, so a channel's block sizes stay exact at any
// pair of rates. Polyphase Kaiser low-pass whose transition lies between
// 0.35 and 0.65 of the lower rate, so nothing folds below 0.35 of it.
#ifndef ORVEX_WDSP_COMMON_RATE_CONVERTER_H
#define ORVEX_WDSP_COMMON_RATE_CONVERTER_H

#include <complex>
#include <vector>

namespace wdsp {

using cfloat = std::complex<float>;

class RateConverter {
public:
    RateConverter(int in_count, int out_count);

    int in_count() const { return in_count_; }
    int out_count() const { return out_count_; }
    // in: in_count samples; out: out_count samples (may not alias in).
    void process(const cfloat *in, cfloat *out);
    void reset();

private:
    int in_count_;
    int out_count_;
    int interp_ = 1;   // P of the reduced ratio P/Q
    int decim_ = 1;    // Q
    int taps_per_phase_ = 0;
    std::vector<float> phases_;   // interp_ rows of taps_per_phase_, each reversed
    std::vector<cfloat> buffer_;  // taps_per_phase_-1 samples of history, then the block
};

}  // namespace wdsp

#endif
