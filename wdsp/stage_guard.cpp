#include "wdsp/stage_guard.h"

#include "wdsp/common/cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <immintrin.h>

namespace wdsp {

namespace {

// Every block of a stage is checked, and a sound one (all of them but a
// fault's) is read to its end: no branch in the loop, and vector steps where
// the processor has them. |x| <= limit is false for a NaN.
template <typename Real> bool sound_portable(const Real *values, size_t count)
{
    const Real limit = static_cast<Real>(StageGuard::kRunawayLevel);
    bool sound = true;
    for (size_t k = 0; k < count; ++k)
        sound &= std::abs(values[k]) <= limit;
    return sound;
}

// Two vectors a step, each into a mask of its own: the loads, not the
// chain of ANDs, set the pace. The compare is ordered: false for a NaN.
[[gnu::target("avx2")]] bool sound_avx2(const double *values, size_t count)
{
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d limit = _mm256_set1_pd(StageGuard::kRunawayLevel);
    __m256d a = _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), b = a;
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        a = _mm256_and_pd(a, _mm256_cmp_pd(_mm256_and_pd(_mm256_loadu_pd(values + k), magnitude), limit, _CMP_LE_OQ));
        b = _mm256_and_pd(b, _mm256_cmp_pd(_mm256_and_pd(_mm256_loadu_pd(values + k + 4), magnitude), limit, _CMP_LE_OQ));
    }
    return _mm256_movemask_pd(_mm256_and_pd(a, b)) == 0xf && sound_portable(values + k, count - k);
}

[[gnu::target("avx2")]] bool sound_avx2(const float *values, size_t count)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 limit = _mm256_set1_ps(static_cast<float>(StageGuard::kRunawayLevel));
    __m256 a = _mm256_castsi256_ps(_mm256_set1_epi32(-1)), b = a;
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        a = _mm256_and_ps(a, _mm256_cmp_ps(_mm256_and_ps(_mm256_loadu_ps(values + k), magnitude), limit, _CMP_LE_OQ));
        b = _mm256_and_ps(b, _mm256_cmp_ps(_mm256_and_ps(_mm256_loadu_ps(values + k + 8), magnitude), limit, _CMP_LE_OQ));
    }
    return _mm256_movemask_ps(_mm256_and_ps(a, b)) == 0xff && sound_portable(values + k, count - k);
}

template <typename Real> bool sound_block(Real *values, size_t count, double state)
{
    static const bool vectors = cpu_has_avx2();
    const bool sound = std::abs(state) <= StageGuard::kRunawayLevel &&
                       (vectors ? sound_avx2(values, count) : sound_portable(values, count));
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
