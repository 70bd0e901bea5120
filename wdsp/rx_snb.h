// Spectral noise blanker at the input rate, before the filters smear an
// impulse: a sample whose power stands far above the running average (and a
// short hang after it) is replaced by the straight line between the clean
// samples on either side, found through a short look-ahead. Where the gap
// outlasts the look-ahead the last clean value is held.
#ifndef ORVEX_WDSP_RX_SNB_H
#define ORVEX_WDSP_RX_SNB_H

#include "wdsp/stage_guard.h"

#include <array>
#include <complex>

namespace wdsp {

using cdouble = std::complex<double>;

class SpectralBlanker {
public:
    static constexpr int kLookAhead = 16;

    explicit SpectralBlanker(int rate);
    void process(cdouble *samples, int count);
    void reset();

private:
    float average_coef_;
    int hang_samples_;
    float average_ = 0.0f;
    int hang_left_ = 0;
    std::array<cdouble, kLookAhead> ring_{};
    std::array<bool, kLookAhead> bad_{};
    int head_ = 0;  // oldest entry, the next to leave
    cdouble last_clean_;
    cdouble gap_end_;
    int gap_position_ = 0, gap_length_ = 0;
    StageGuard guard_{"SNB"};
};

}  // namespace wdsp

#endif
