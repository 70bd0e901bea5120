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

private:
    bool report(bool sound);

    const char *stage_;
    bool faulted_ = false;  // the last block was not sound: its fault is logged
};

}  // namespace wdsp

#endif
