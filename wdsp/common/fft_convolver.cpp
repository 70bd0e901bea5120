#include "wdsp/common/fft_convolver.h"

#include "wdsp/common/cpu_features.h"
#include "wdsp/common/fftw_planner.h"

#include <algorithm>
#include <fftw3.h>
#include <immintrin.h>

namespace wdsp {

namespace {

// FFTW's calls of each precision under one name.
template <typename Real> struct Fftw;

template <> struct Fftw<float> {
    static void *alloc(int n) { return fftwf_alloc_complex(static_cast<size_t>(n)); }
    static void free(void *p) { fftwf_free(p); }
    static void *plan(int n, void *in, void *out, int sign, unsigned flags)
    {
        return fftwf_plan_dft_1d(n, static_cast<fftwf_complex *>(in), static_cast<fftwf_complex *>(out), sign,
                                 flags);
    }
    static void execute(void *plan) { fftwf_execute(static_cast<fftwf_plan>(plan)); }
    // The plan on other arrays of the same alignment.
    static void execute_on(void *plan, void *in, void *out)
    {
        fftwf_execute_dft(static_cast<fftwf_plan>(plan), static_cast<fftwf_complex *>(in),
                          static_cast<fftwf_complex *>(out));
    }
    static void destroy(void *plan) { fftwf_destroy_plan(static_cast<fftwf_plan>(plan)); }
};

template <> struct Fftw<double> {
    static void *alloc(int n) { return fftw_alloc_complex(static_cast<size_t>(n)); }
    static void free(void *p) { fftw_free(p); }
    static void *plan(int n, void *in, void *out, int sign, unsigned flags)
    {
        return fftw_plan_dft_1d(n, static_cast<fftw_complex *>(in), static_cast<fftw_complex *>(out), sign, flags);
    }
    static void execute(void *plan) { fftw_execute(static_cast<fftw_plan>(plan)); }
    static void execute_on(void *plan, void *in, void *out)
    {
        fftw_execute_dft(static_cast<fftw_plan>(plan), static_cast<fftw_complex *>(in),
                         static_cast<fftw_complex *>(out));
    }
    static void destroy(void *plan) { fftw_destroy_plan(static_cast<fftw_plan>(plan)); }
};

// f[k] *= h[k] over n complex bins, written out: std::complex products
// check for NaNs on every bin and do not vectorise.
template <typename Real> void multiply_portable(Real *f, const Real *h, int n)
{
    for (int k = 0; k < 2 * n; k += 2) {
        const Real re = f[k] * h[k] - f[k + 1] * h[k + 1];
        const Real im = f[k] * h[k + 1] + f[k + 1] * h[k];
        f[k] = re;
        f[k + 1] = im;
    }
}

// The same products and sums, rounded alike (no fused multiply-add), a
// vector of bins a step: re.re x h and im.im x h swapped, subtracted in the
// real lanes and added in the imaginary ones.
[[gnu::target("avx2")]] void multiply_avx2(double *f, const double *h, int n)
{
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m256d x = _mm256_loadu_pd(f + 2 * k);
        const __m256d y = _mm256_loadu_pd(h + 2 * k);
        const __m256d real_parts = _mm256_movedup_pd(x);
        const __m256d imag_parts = _mm256_permute_pd(x, 0xf);
        const __m256d swapped = _mm256_permute_pd(y, 0x5);
        _mm256_storeu_pd(f + 2 * k, _mm256_addsub_pd(_mm256_mul_pd(real_parts, y), _mm256_mul_pd(imag_parts, swapped)));
    }
    multiply_portable(f + 2 * k, h + 2 * k, n - k);
}

[[gnu::target("avx2")]] void multiply_avx2(float *f, const float *h, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256 x = _mm256_loadu_ps(f + 2 * k);
        const __m256 y = _mm256_loadu_ps(h + 2 * k);
        const __m256 swapped = _mm256_permute_ps(y, 0xb1);
        _mm256_storeu_ps(f + 2 * k, _mm256_addsub_ps(_mm256_mul_ps(_mm256_moveldup_ps(x), y),
                                                     _mm256_mul_ps(_mm256_movehdup_ps(x), swapped)));
    }
    multiply_portable(f + 2 * k, h + 2 * k, n - k);
}

template <typename Real> using Multiply = void (*)(Real *, const Real *, int);

template <typename Real> Multiply<Real> pick_multiply()
{
    static const Multiply<Real> chosen = cpu_has_avx2() ? Multiply<Real>(multiply_avx2) : multiply_portable<Real>;
    return chosen;
}

}  // namespace

template <typename Real>
FftConvolverOf<Real>::FftConvolverOf(int block)
    : block_(std::max(block, 1)), fft_size_(2 * block_),
      time_(static_cast<Sample *>(Fftw<Real>::alloc(fft_size_))),
      freq_(static_cast<Sample *>(Fftw<Real>::alloc(fft_size_))),
      response_(static_cast<Sample *>(Fftw<Real>::alloc(fft_size_)))
{
    make_plans();
    const cfloat pass(1.0f, 0.0f);
    set_taps(&pass, 1);
    reset();
}

template <typename Real> FftConvolverOf<Real>::~FftConvolverOf()
{
    const PlannerLock lock;
    destroy_plans();
    Fftw<Real>::free(time_);
    Fftw<Real>::free(freq_);
    Fftw<Real>::free(response_);
}

// Measured plans where the planner has them for this size, estimates
// otherwise; the arrays stay, so the input's history goes on through new plans.
template <typename Real> void FftConvolverOf<Real>::make_plans()
{
    const PlannerLock lock;
    planned_at_ = measured_plans_generation();
    destroy_plans();
    forward_ = Fftw<Real>::plan(fft_size_, time_, freq_, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    backward_ = Fftw<Real>::plan(fft_size_, freq_, freq_, FFTW_BACKWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    measured_ = forward_ != nullptr && backward_ != nullptr;
    if (forward_ == nullptr)
        forward_ = Fftw<Real>::plan(fft_size_, time_, freq_, FFTW_FORWARD, FFTW_ESTIMATE);
    if (backward_ == nullptr)
        backward_ = Fftw<Real>::plan(fft_size_, freq_, freq_, FFTW_BACKWARD, FFTW_ESTIMATE);
}

template <typename Real> void FftConvolverOf<Real>::destroy_plans()
{
    if (forward_ != nullptr)
        Fftw<Real>::destroy(forward_);
    if (backward_ != nullptr)
        Fftw<Real>::destroy(backward_);
    forward_ = backward_ = nullptr;
}

template <typename Real> void FftConvolverOf<Real>::set_taps(const cfloat *taps, int count)
{
    const int n = std::min(count, block_);
    // The taps are transformed from where their response will be kept into
    // the spectrum, which holds nothing between blocks: the input's history
    // survives a change of taps.
    std::fill(response_, response_ + fft_size_, Sample());
    // The inverse transform is unnormalised, so the scale is folded in here.
    const Real scale = Real(1) / static_cast<Real>(fft_size_);
    for (int k = 0; k < n; ++k)
        response_[k] = Sample(taps[k]) * scale;
    Fftw<Real>::execute_on(forward_, response_, freq_);
    std::copy(freq_, freq_ + fft_size_, response_);
}

template <typename Real> void FftConvolverOf<Real>::process(Sample *samples)
{
    if (planned_at_ != measured_plans_generation())
        make_plans();
    newest_first_ = !newest_first_;
    Sample *half = newest_first_ ? time_ : time_ + block_;
    std::copy(samples, samples + block_, half);
    Fftw<Real>::execute(forward_);
    pick_multiply<Real>()(reinterpret_cast<Real *>(freq_), reinterpret_cast<const Real *>(response_),
                          fft_size_);
    Fftw<Real>::execute(backward_);
    // Circular wrap spoils the half of the older block; the new block's half
    // is the linear result.
    const Sample *result = freq_ + (half - time_);
    std::copy(result, result + block_, samples);
}

template <typename Real> void FftConvolverOf<Real>::reset()
{
    std::fill(time_, time_ + fft_size_, Sample());
}

template class FftConvolverOf<float>;
template class FftConvolverOf<double>;

}  // namespace wdsp
