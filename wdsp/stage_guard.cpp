#include "wdsp/stage_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wdsp {

namespace {

// No branch in the loop: a block is checked at every stage, and a sound one
// (all of them but a fault's) is read once to its end.
template <typename Real> bool sound_block(Real *values, size_t count, double state)
{
    const Real limit = static_cast<Real>(StageGuard::kRunawayLevel);
    bool sound = std::abs(state) <= StageGuard::kRunawayLevel;  // false for a NaN
    for (size_t k = 0; k < count; ++k)
        sound &= std::abs(values[k]) <= limit;
    if (!sound)
        std::fill(values, values + count, Real(0));
    return sound;
}

}  // namespace

bool StageGuard::pass(float *values, size_t count, double state)
{
    return report(sound_block(values, count, state));
}

bool StageGuard::pass(double *values, size_t count, double state)
{
    return report(sound_block(values, count, state));
}

bool StageGuard::report(bool sound)
{
    if (!sound && !faulted_)
        std::fprintf(stderr, "DSP engine: %s went non-finite or ran away; cleared, its block silenced\n", stage_);
    faulted_ = !sound;
    return sound;
}

}  // namespace wdsp
