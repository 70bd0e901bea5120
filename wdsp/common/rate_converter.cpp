#include "wdsp/common/rate_converter.h"

#include <algorithm>
#include <liquid/liquid.h>
#include <numeric>

namespace wdsp {

namespace {

constexpr float kStopBandDb = 100.0f;
// Pass-band to 0.35 and stop band from 0.65 of the lower rate.
constexpr float kTransition = 0.3f;

}  // namespace

RateConverter::RateConverter(int in_count, int out_count)
    : in_count_(std::max(in_count, 1)), out_count_(std::max(out_count, 1))
{
    if (in_count_ == out_count_)
        return;
    const int g = std::gcd(in_count_, out_count_);
    interp_ = out_count_ / g;
    decim_ = in_count_ / g;
    const int widest = std::max(interp_, decim_);
    const float transition = kTransition / static_cast<float>(widest);
    int length = static_cast<int>((kStopBandDb - 7.95f) / (14.36f * transition)) + 1;
    // A multiple of eight taps per phase keeps the inner product in whole vectors.
    taps_per_phase_ = std::max(8, (length + interp_ - 1) / interp_);
    taps_per_phase_ = (taps_per_phase_ + 7) / 8 * 8;
    length = taps_per_phase_ * interp_;
    std::vector<float> proto(static_cast<size_t>(length));
    liquid_firdes_kaiser(static_cast<unsigned>(length), 0.5f / static_cast<float>(widest),
                         kStopBandDb, 0.0f, proto.data());
    const float sum = std::accumulate(proto.begin(), proto.end(), 0.0f);
    for (float &h : proto)
        h *= static_cast<float>(interp_) / sum;
    // Each tap twice, once for the real and once for the imaginary part.
    phases_.resize(static_cast<size_t>(interp_) * taps_per_phase_ * 2);
    for (int p = 0; p < interp_; ++p)
        // Reversed so the window runs oldest to newest.
        for (int j = 0; j < taps_per_phase_; ++j) {
            const float h = proto[static_cast<size_t>(p + (taps_per_phase_ - 1 - j) * interp_)];
            phases_[(static_cast<size_t>(p) * taps_per_phase_ + j) * 2] = h;
            phases_[(static_cast<size_t>(p) * taps_per_phase_ + j) * 2 + 1] = h;
        }
    buffer_.assign(static_cast<size_t>(taps_per_phase_ - 1 + in_count_), cfloat());
}

namespace {

// Doubled real taps over n interleaved complex samples (n a multiple of 8):
// 16 running sums side by side vectorise without reordering any sum and keep
// two vector adds in flight (the packaged liquid build carries only its
// portable dot product).
[[gnu::always_inline]] inline cfloat dot_lanes(const float *taps, const cfloat *x, int n)
{
    constexpr int kLanes = 16;
    const float *v = reinterpret_cast<const float *>(x);
    float acc[kLanes] = {};
    for (int i = 0; i < 2 * n; i += kLanes)
        for (int l = 0; l < kLanes; ++l)
            acc[l] += taps[i + l] * v[i + l];
    float re = 0.0f, im = 0.0f;
    for (int l = 0; l < kLanes; l += 2) {
        re += acc[l];
        im += acc[l + 1];
    }
    return cfloat(re, im);
}

[[gnu::target("avx2")]] cfloat dot_avx2(const float *taps, const cfloat *x, int n)
{
    return dot_lanes(taps, x, n);
}

cfloat dot_portable(const float *taps, const cfloat *x, int n)
{
    return dot_lanes(taps, x, n);
}

using Dot = cfloat (*)(const float *, const cfloat *, int);

// The AVX2 build where the processor has it, chosen at the first use (not by
// a load-time resolver, which runs before a sanitizer's runtime is up).
Dot pick_dot()
{
    static const Dot chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? Dot(dot_avx2) : Dot(dot_portable);
    }();
    return chosen;
}

}  // namespace

void RateConverter::process(const cfloat *in, cfloat *out)
{
    if (phases_.empty()) {
        std::copy(in, in + in_count_, out);
        return;
    }
    const Dot dot = pick_dot();
    const int history = taps_per_phase_ - 1;
    std::copy(in, in + in_count_, buffer_.begin() + history);
    for (int n = 0; n < out_count_; ++n) {
        const long position = static_cast<long>(n) * decim_;
        const int index = static_cast<int>(position / interp_);
        const int phase = static_cast<int>(position % interp_);
        out[n] = dot(&phases_[static_cast<size_t>(phase) * taps_per_phase_ * 2], &buffer_[static_cast<size_t>(index)],
                     taps_per_phase_);
    }
    std::copy(buffer_.end() - history, buffer_.end(), buffer_.begin());
}

void RateConverter::reset()
{
    std::fill(buffer_.begin(), buffer_.end(), cfloat());
}

}  // namespace wdsp
