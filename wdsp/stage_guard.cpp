#include "wdsp/stage_guard.h"

#include "wdsp/common/cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <immintrin.h>

namespace wdsp {

namespace {

// Every block of a stage is checked, and a sound one (all of them but a
// fault's) is read to its end: no branch in the loop, and vector steps where
// the processor has them. |x| <= limit is false for a NaN.
template <typename Real> bool sound_portable(const Real *values, size_t count, Real limit)
{
    bool sound = true;
    for (size_t k = 0; k < count; ++k)
        sound &= std::abs(values[k]) <= limit;
    return sound;
}

// The vector steps, in double or single precision: whether each value of
// the vector at p is within the limit (the compare is ordered: false for a
// NaN), the AND of two answers, and whether every lane said yes.
[[gnu::target("avx2")]] inline __m256d within(const double *p, double limit)
{
    const __m256d magnitude = _mm256_and_pd(_mm256_loadu_pd(p), _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX)));
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(limit), _CMP_LE_OQ);
}
[[gnu::target("avx2")]] inline __m256 within(const float *p, float limit)
{
    const __m256 magnitude = _mm256_and_ps(_mm256_loadu_ps(p), _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX)));
    return _mm256_cmp_ps(magnitude, _mm256_set1_ps(limit), _CMP_LE_OQ);
}
[[gnu::target("avx2")]] inline __m256d both(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
[[gnu::target("avx2")]] inline __m256 both(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
[[gnu::target("avx2")]] inline bool all_lanes(__m256d v) { return _mm256_movemask_pd(v) == 0xf; }
[[gnu::target("avx2")]] inline bool all_lanes(__m256 v) { return _mm256_movemask_ps(v) == 0xff; }

// Two vectors a step, each into an answer of its own: the loads, not the
// chain of ANDs, set the pace.
template <typename Real> [[gnu::target("avx2")]] bool sound_avx2(const Real *values, size_t count, Real limit)
{
    constexpr size_t lanes = 32 / sizeof(Real);
    if (count < 2 * lanes)
        return sound_portable(values, count, limit);
    auto a = within(values, limit), b = within(values + lanes, limit);
    size_t k = 2 * lanes;
    for (; k + 2 * lanes <= count; k += 2 * lanes) {
        a = both(a, within(values + k, limit));
        b = both(b, within(values + k + lanes, limit));
    }
    return all_lanes(both(a, b)) && sound_portable(values + k, count - k, limit);
}

template <typename Real>
bool sound_block(Real *values, size_t count, double state, double limit = StageGuard::kRunawayLevel)
{
    static const bool vectors = cpu_has_avx2();
    const Real bound = static_cast<Real>(limit);
    const bool sound = std::abs(state) <= StageGuard::kRunawayLevel &&
                       (vectors ? sound_avx2(values, count, bound) : sound_portable(values, count, bound));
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

double StageGuard::follow_limit(double input_peak)
{
    const double input = std::abs(input_peak);
    return std::min(kFarAboveInput * input, kHeadroom * std::max(kFullScale, input));
}

bool StageGuard::pass_following(float *values, size_t count, double input_peak)
{
    return report(sound_block(values, count, 0.0, follow_limit(input_peak)));
}

bool StageGuard::pass_following(std::complex<double> *values, size_t count, double input_peak)
{
    return report(sound_block(reinterpret_cast<double *>(values), 2 * count, 0.0, follow_limit(input_peak)));
}

bool StageGuard::report(bool sound)
{
    if (!sound && !faulted_)
        std::fprintf(stderr, "DSP engine: %s went non-finite or ran away; cleared, its block silenced\n", stage_);
    faulted_ = !sound;
    return sound;
}

}  // namespace wdsp
