#include "wdsp/common/rate_converter.h"

#include "wdsp/common/cpu_features.h"

#include <algorithm>
#include <liquid/liquid.h>
#include <numeric>

namespace wdsp {

namespace {

constexpr float kStopBandDb = 100.0f;
// Pass-band to 0.35 and stop band from 0.65 of the lower rate.
constexpr float kTransition = 0.3f;
// Beyond this many phases the nearest of this many stands in: its timing
// error of at most 1/16384 of an input sample stays below -70 dB for
// anything in the pass-band.
constexpr int64_t kMaxPhases = 8192;

RateRatio reduced(RateRatio r)
{
    r.interp = std::max<int64_t>(r.interp, 1);
    r.decim = std::max<int64_t>(r.decim, 1);
    const int64_t g = std::gcd(r.interp, r.decim);
    return {r.interp / g, r.decim / g};
}

}  // namespace

template <typename Real>
RateConverterOf<Real>::RateConverterOf(int in_count, int out_count)
    : RateConverterOf(RateRatio{std::max(out_count, 1), std::max(in_count, 1)}, in_count)
{
    out_count_ = std::max(out_count, 1);
}

template <typename Real>
RateConverterOf<Real>::RateConverterOf(RateRatio ratio, int max_in)
    : in_count_(std::max(max_in, 1)), out_count_(0)
{
    const RateRatio r = reduced(ratio);
    interp_ = r.interp;
    decim_ = r.decim;
    out_count_ = max_out();
    if (interp_ != decim_)
        design();
}

template <typename Real> void RateConverterOf<Real>::design()
{
    phase_count_ = static_cast<int>(std::min(interp_, kMaxPhases));
    // The cut-off and transition at the prototype's rate: phase_count_ times
    // the input, scaled down to the output's band when decimating.
    const double lower = std::min(1.0, static_cast<double>(interp_) / static_cast<double>(decim_));
    const float cutoff = static_cast<float>(0.5 * lower / phase_count_);
    const float transition = static_cast<float>(kTransition * lower / phase_count_);
    int length = static_cast<int>((kStopBandDb - 7.95f) / (14.36f * transition)) + 1;
    // A multiple of eight taps per phase keeps the inner product in whole vectors.
    taps_per_phase_ = std::max(8, (length + phase_count_ - 1) / phase_count_);
    taps_per_phase_ = (taps_per_phase_ + 7) / 8 * 8;
    length = taps_per_phase_ * phase_count_;
    std::vector<float> proto(static_cast<size_t>(length));
    liquid_firdes_kaiser(static_cast<unsigned>(length), cutoff, kStopBandDb, 0.0f, proto.data());
    const float sum = std::accumulate(proto.begin(), proto.end(), 0.0f);
    for (float &h : proto)
        h *= static_cast<float>(phase_count_) / sum;
    // Each tap twice, once for the real and once for the imaginary part.
    phases_.resize(static_cast<size_t>(phase_count_) * taps_per_phase_ * 2);
    for (int p = 0; p < phase_count_; ++p)
        // Reversed so the window runs oldest to newest.
        for (int j = 0; j < taps_per_phase_; ++j) {
            const float h = proto[static_cast<size_t>(p + (taps_per_phase_ - 1 - j) * phase_count_)];
            phases_[(static_cast<size_t>(p) * taps_per_phase_ + j) * 2] = static_cast<Real>(h);
            phases_[(static_cast<size_t>(p) * taps_per_phase_ + j) * 2 + 1] = static_cast<Real>(h);
        }
    buffer_.assign(2 * static_cast<size_t>(taps_per_phase_ - 1), Sample());
}

template <typename Real> int RateConverterOf<Real>::max_out() const
{
    return static_cast<int>((in_count_ * interp_ + decim_ - 1) / decim_);
}

template <typename Real> int RateConverterOf<Real>::outputs_for(int n) const
{
    const int64_t end = n * interp_;
    return next_ >= end ? 0 : static_cast<int>((end - next_ + decim_ - 1) / decim_);
}

namespace {

// Doubled real taps over n interleaved complex samples (n a multiple of 8),
// in 32-byte vectors: 16 values a step in independent running sums held in
// registers (the packaged liquid build carries only its portable dot
// product).
template <typename Real>
[[gnu::always_inline]] inline std::complex<Real> dot_lanes(const Real *taps, const std::complex<Real> *x, int n)
{
    using Vec [[gnu::vector_size(32), gnu::aligned(alignof(Real))]] = Real;
    constexpr int kPerVec = 32 / sizeof(Real);
    constexpr int kStep = 16;
    constexpr int kSums = kStep / kPerVec;
    const Real *v = reinterpret_cast<const Real *>(x);
    Vec acc[kSums] = {};
    for (int i = 0; i < 2 * n; i += kStep)
#pragma GCC unroll 4
        for (int s = 0; s < kSums; ++s) {
            Vec t, z;
            __builtin_memcpy(&t, taps + i + s * kPerVec, sizeof(Vec));
            __builtin_memcpy(&z, v + i + s * kPerVec, sizeof(Vec));
            acc[s] += t * z;
        }
    Real re = 0, im = 0;
    for (int s = 0; s < kSums; ++s)
        for (int l = 0; l < kPerVec; l += 2) {
            re += acc[s][l];
            im += acc[s][l + 1];
        }
    return std::complex<Real>(re, im);
}

template <typename Real>
[[gnu::target("avx2")]] std::complex<Real> dot_avx2(const Real *taps, const std::complex<Real> *x, int n)
{
    return dot_lanes(taps, x, n);
}

template <typename Real> std::complex<Real> dot_portable(const Real *taps, const std::complex<Real> *x, int n)
{
    return dot_lanes(taps, x, n);
}

template <typename Real> using Dot = std::complex<Real> (*)(const Real *, const std::complex<Real> *, int);

// The AVX2 build where the processor has it.
template <typename Real> Dot<Real> pick_dot()
{
    static const Dot<Real> chosen = cpu_has_avx2() ? Dot<Real>(dot_avx2<Real>) : Dot<Real>(dot_portable<Real>);
    return chosen;
}

}  // namespace

template <typename Real> int RateConverterOf<Real>::process(const Sample *in, int n, Sample *out)
{
    n = std::clamp(n, 0, in_count_);
    if (phases_.empty()) {
        std::copy(in, in + n, out);
        return n;
    }
    const Dot<Real> dot = pick_dot<Real>();
    const int history = taps_per_phase_ - 1;
    // The history and the block's first samples side by side serve the
    // windows that reach back into the history; every later window lies
    // inside the block and is read from it where it is.
    const int head = std::min(n, history);
    std::copy(in, in + head, buffer_.begin() + history);
    const int64_t end = n * interp_;
    int produced = 0;
    for (; next_ < end; next_ += decim_, ++produced) {
        const int64_t index = next_ / interp_;
        const int64_t fraction = next_ % interp_;
        const int64_t phase = phase_count_ == interp_ ? fraction : fraction * phase_count_ / interp_;
        const Sample *window = index < history ? &buffer_[static_cast<size_t>(index)] : in + (index - history);
        out[produced] = dot(&phases_[static_cast<size_t>(phase) * taps_per_phase_ * 2], window, taps_per_phase_);
    }
    next_ -= end;
    // The last `history` samples of history and block become the history.
    if (n >= history)
        std::copy(in + n - history, in + n, buffer_.begin());
    else
        std::copy(buffer_.begin() + n, buffer_.begin() + n + history, buffer_.begin());
    return produced;
}

template <typename Real> int RateConverterOf<Real>::skip(int n)
{
    n = std::clamp(n, 0, in_count_);
    if (phases_.empty())
        return n;
    const int produced = outputs_for(n);
    next_ += produced * decim_ - n * interp_;
    reset();
    return produced;
}

template <typename Real> void RateConverterOf<Real>::reset()
{
    std::fill(buffer_.begin(), buffer_.end(), Sample());
}

template class RateConverterOf<float>;
template class RateConverterOf<double>;

}  // namespace wdsp
