// Fixed-block rate conversion of complex double samples for the receive
// chain, with the polyphase converter's band: everything below 0.35 of the
// lower rate passes, and nothing folds below it. A block that shrinks by a
// power of two goes through half-band stages, each halving the rate: only
// every other tap is nonzero and only the kept outputs are computed, a few
// multiplies a sample where one long polyphase filter takes a hundred; any
// other ratio is the polyphase converter's.
#ifndef ORVEX_WDSP_COMMON_BLOCK_RATE_CONVERTER_H
#define ORVEX_WDSP_COMMON_BLOCK_RATE_CONVERTER_H

#include "wdsp/common/rate_converter.h"

#include <complex>
#include <memory>
#include <vector>

namespace wdsp {

using cdouble = std::complex<double>;

// One halving: a half-band filter of 4 * half_taps - 1 taps, whose pass-band
// reaches pass_edge (a fraction of its input rate) and whose stop band mirrors
// it about a quarter of the rate.
class HalfBandStage {
public:
    HalfBandStage(int in_count, double pass_edge);
    // in: in_count samples; out: in_count / 2.
    void process(const cdouble *in, cdouble *out);
    void reset();
    int half_taps() const { return static_cast<int>(taps_.size()); }

private:
    static constexpr int kTile = 512;  // input samples split and filtered at a time
    int in_count_;
    std::vector<double> taps_;  // the odd taps, nearest the centre first
    // The even and the odd input samples, each as (re, im) doubles: the
    // history the filter reaches back to, then the tile's.
    std::vector<double> even_, odd_;
};

class BlockRateConverter {
public:
    BlockRateConverter(int in_count, int out_count);
    // Whether the blocks go through half-band stages.
    bool half_band() const { return !stages_.empty(); }
    // Whether the blocks keep their size: process() copies, which a caller
    // may skip.
    bool identity() const { return identity_; }
    // in: in_count samples; out: out_count (may not alias in).
    void process(const cdouble *in, cdouble *out);
    void reset();

private:
    std::vector<HalfBandStage> stages_;
    std::vector<cdouble> between_[2];  // the outputs of one stage, the next one's input
    std::unique_ptr<RateConverterDouble> polyphase_;
    bool identity_;
};

}  // namespace wdsp

#endif
