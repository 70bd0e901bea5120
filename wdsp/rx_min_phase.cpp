/*
 * Conversion drops the phase by taking the log magnitude of the spectrum, folds its inverse
 * transform, then exponentiates and transforms back. All four transforms run in place on one
 * shared buffer, so an object serves one conversion at a time. Both plans are bound to that buffer
 * and go before it.
 */
#include "wdsp/rx_min_phase.h"

#include "wdsp/common/fftw_planner.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

constexpr double kFloor = 1e-12;  // -240 dB: keeps log() finite deep in the stop band

}  // namespace

MinimumPhase::MinimumPhase(int max_taps)
    : max_taps_(std::max(max_taps, 1)), size_(8 * max_taps_), buffer_(fftw_alloc_complex(size_))
{
    // FFTW's planner is not thread-safe; executing a finished plan needs no lock.
    const PlannerLock lock;
    forward_ = fftw_plan_dft_1d(size_, buffer_, buffer_, FFTW_FORWARD, FFTW_ESTIMATE);
    backward_ = fftw_plan_dft_1d(size_, buffer_, buffer_, FFTW_BACKWARD, FFTW_ESTIMATE);
}

MinimumPhase::~MinimumPhase()
{
    const PlannerLock lock;
    fftw_destroy_plan(forward_);
    fftw_destroy_plan(backward_);
    fftw_free(buffer_);
}

void MinimumPhase::convert(cfloat *taps, int count)
{
    count = std::min(count, max_taps_);
    auto *b = reinterpret_cast<std::complex<double> *>(buffer_);
    std::fill(b, b + size_, std::complex<double>());
    for (int k = 0; k < count; ++k)
        b[k] = std::complex<double>(taps[k].real(), taps[k].imag());
    fftw_execute(forward_);
    for (int k = 0; k < size_; ++k)
        b[k] = std::log(std::max(std::abs(b[k]), kFloor));
    fftw_execute(backward_);
    // Fold the cepstrum onto its causal half: log|H| + j * Hilbert(log|H|).
    const double scale = 1.0 / size_;
    // Entries 0 and size_ / 2 mirror themselves, so they count once. With size_ 8, entries 1 to 3
    // double and 5 to 7 clear.
    b[0] *= scale;
    for (int k = 1; k < size_ / 2; ++k)
        b[k] *= 2.0 * scale;
    b[size_ / 2] *= scale;
    std::fill(b + size_ / 2 + 1, b + size_, std::complex<double>());
    fftw_execute(forward_);
    for (int k = 0; k < size_; ++k)
        b[k] = std::exp(b[k]);
    fftw_execute(backward_);
    // The response past count is cut off.
    for (int k = 0; k < count; ++k)
        taps[k] = cfloat(static_cast<float>(b[k].real() * scale), static_cast<float>(b[k].imag() * scale));
}

}  // namespace wdsp
