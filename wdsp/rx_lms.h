// Leaky normalised LMS line enhancer on real audio. A delayed copy of the
// input predicts the present sample: what is predictable (tones) is the
// prediction, the rest is the error. The noise reducer (ANR) keeps the
// prediction, the notch (ANF) keeps the error.
#ifndef ORVEX_WDSP_RX_LMS_H
#define ORVEX_WDSP_RX_LMS_H

#include "wdsp/stage_guard.h"

#include <vector>

namespace wdsp {

class LeakyLms {
public:
    enum Output { kPrediction, kError };
    static constexpr int kMaxTaps = 1024;
    static constexpr int kMaxDelay = 1024;

    // stage: the name the guard's log line gives.
    LeakyLms(Output output, const char *stage);
    // A new set of values starts the filter afresh, whatever it held: weights
    // adapted under other values, or gone non-finite, must not carry over.
    void configure(int taps, int delay, double gain, double leakage);
    void process(float *samples, int count);
    void reset();

private:
    Output output_;
    int taps_ = 64, delay_ = 16;
    float two_mu_ = 0.0016f, leakage_ = 0.1f;
    std::vector<float> weights_;
    std::vector<float> line_;  // doubled ring: line_[i] == line_[i + size]
    int size_;
    int head_ = 0;
    // In double: after a full-scale block, the rounding of a float sum would
    // leave the power of a quiet window far off.
    double power_ = 0.0;
    int since_sum_ = 0;
    InputSpan input_span_;
    StageGuard guard_;
};

}  // namespace wdsp

#endif
