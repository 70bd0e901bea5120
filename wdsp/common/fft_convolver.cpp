#include "wdsp/common/fft_convolver.h"

#include "wdsp/common/fftw_planner.h"

#include <algorithm>

namespace wdsp {

FftConvolver::FftConvolver(int block)
    : block_(std::max(block, 1)), fft_size_(2 * block_),
      time_(reinterpret_cast<cfloat *>(fftwf_alloc_complex(fft_size_))),
      freq_(reinterpret_cast<cfloat *>(fftwf_alloc_complex(fft_size_))),
      response_(fft_size_), history_(block_)
{
    std::lock_guard<std::mutex> lock(fftw_planner_mutex());
    auto *t = reinterpret_cast<fftwf_complex *>(time_);
    auto *f = reinterpret_cast<fftwf_complex *>(freq_);
    forward_ = fftwf_plan_dft_1d(fft_size_, t, f, FFTW_FORWARD, FFTW_ESTIMATE);
    backward_ = fftwf_plan_dft_1d(fft_size_, f, t, FFTW_BACKWARD, FFTW_ESTIMATE);
    std::vector<cfloat> pass{cfloat(1.0f, 0.0f)};
    set_taps(pass);
}

FftConvolver::~FftConvolver()
{
    std::lock_guard<std::mutex> lock(fftw_planner_mutex());
    fftwf_destroy_plan(forward_);
    fftwf_destroy_plan(backward_);
    fftwf_free(time_);
    fftwf_free(freq_);
}

void FftConvolver::set_taps(const cfloat *taps, int count)
{
    const int n = std::min(count, block_);
    std::fill(time_, time_ + fft_size_, cfloat());
    // The inverse transform is unnormalised, so the scale is folded in here.
    const float scale = 1.0f / static_cast<float>(fft_size_);
    for (int k = 0; k < n; ++k)
        time_[k] = taps[k] * scale;
    fftwf_execute(forward_);
    std::copy(freq_, freq_ + fft_size_, response_.begin());
}

void FftConvolver::process(cfloat *samples)
{
    std::copy(history_.begin(), history_.end(), time_);
    std::copy(samples, samples + block_, time_ + block_);
    std::copy(samples, samples + block_, history_.begin());
    fftwf_execute(forward_);
    for (int k = 0; k < fft_size_; ++k)
        freq_[k] *= response_[static_cast<size_t>(k)];
    fftwf_execute(backward_);
    // Circular wrap spoils the first half; the second half is the linear result.
    std::copy(time_ + block_, time_ + fft_size_, samples);
}

void FftConvolver::reset()
{
    std::fill(history_.begin(), history_.end(), cfloat());
}

}  // namespace wdsp
