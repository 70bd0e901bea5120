// The guard of a stage that keeps state from block to block (an adaptive
// filter, a recursive average, a delay line): one non-finite value in such a
// state, or a filter that runs away, would stay there for ever and reach
// everything after it. The stage hands each block it gives out to its guard
// with the one state value that steers it; a block that holds a value no
// signal reaches (non-finite, or beyond kRunawayLevel) goes out silent, and
// the stage clears its state. The fault is logged once, naming the stage,
// and again only after a sound block.
#ifndef ORVEX_WDSP_STAGE_GUARD_H
#define ORVEX_WDSP_STAGE_GUARD_H

#include <algorithm>
#include <complex>
#include <cstddef>

namespace wdsp {

class StageGuard {
public:
    // Full scale is 1: a value 120 dB above it is a stage that ran away.
    static constexpr double kRunawayLevel = 1e6;

    explicit StageGuard(const char *stage) : stage_(stage) {}

    // Whether the block and the state value are sound. When they are not,
    // the block is zeroed and the caller clears the stage's state.
    bool pass(float *values, size_t count, double state = 0.0);
    bool pass(double *values, size_t count, double state = 0.0);
    bool pass(std::complex<float> *values, size_t count, double state = 0.0)
    {
        return pass(reinterpret_cast<float *>(values), 2 * count, state);
    }
    bool pass(std::complex<double> *values, size_t count, double state = 0.0)
    {
        return pass(reinterpret_cast<double *>(values), 2 * count, state);
    }
    // For a state that steers a stage but shows in no block of its own.
    bool holds(double state) { return pass(static_cast<double *>(nullptr), 0, state); }

    // For a stage whose output is made from its input (an adaptive filter):
    // its block can hold no more than that input gave. A block far above it
    // (kFarAboveInput), or above the larger of full scale and that input by
    // more than the little a filter still learning lifts it (kHeadroom), is a
    // runaway too. input_peak: the largest value of the input the block was
    // made from.
    static constexpr double kFullScale = 1.0;
    static constexpr double kFarAboveInput = 4.0;  // 12 dB
    static constexpr double kHeadroom = 1.41;      // 3 dB
    static double follow_limit(double input_peak);
    bool pass_following(float *values, size_t count, double input_peak);
    bool pass_following(std::complex<double> *values, size_t count, double input_peak);

private:
    bool report(bool sound);

    const char *stage_;
    bool faulted_ = false;  // the last block was not sound: its fault is logged
};

// What an adaptive stage's block can be made from: the peak of its input
// over the block and the two before (a delay line or a frame reaching at most
// two blocks back).
class InputSpan {
public:
    // The span's peak with this block's, which then becomes the latest earlier one.
    double take(double block_peak)
    {
        const double peak = std::max({block_peak, earlier_[0], earlier_[1]});
        earlier_[1] = earlier_[0];
        earlier_[0] = block_peak;
        return peak;
    }
    void clear() { earlier_[0] = earlier_[1] = 0.0; }

private:
    double earlier_[2] = {0.0, 0.0};
};

}  // namespace wdsp

#endif
