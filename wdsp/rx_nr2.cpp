#include "wdsp/rx_nr2.h"

#include "wdsp/common/fftw_planner.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

constexpr float kFloorGain = 0.04f;        // about -28 dB
constexpr float kDecisionDirected = 0.98f;
constexpr float kSmoothing = 0.8f;         // power smoothing for the minimum search
constexpr float kMinimumBias = 2.3f;  // mean over minimum of the smoothed power in noise
constexpr float kPriorSnr = 31.6f;         // 15 dB assumed when speech is present
constexpr float kPresenceSmoothing = 0.7f;
constexpr long kBandMarginBins = 2;

int frame_size(int rate)
{
    int size = 64;
    while (size < rate / 90)  // about 21 ms at 48 kHz
        size *= 2;
    return size;
}

}  // namespace

SpectralNr::SpectralNr(int rate)
    : rate_(std::max(rate, 1)), size_(frame_size(rate)), hop_(size_ / 2),
      fft_(reinterpret_cast<cfloat *>(fftwf_alloc_complex(size_))),
      window_(size_), input_(size_), output_(size_),
      power_(size_), smoothed_(size_), noise_(size_), prev_clean_(size_), gain_(size_),
      scratch_(size_), sub_min_(size_), past_min_(size_), spp_(size_), presence_(size_),
      history_min_(static_cast<size_t>(kSubWindows) * size_)
{
    {
        const PlannerLock lock;
        auto *f = reinterpret_cast<fftwf_complex *>(fft_);
        forward_ = fftwf_plan_dft_1d(size_, f, f, FFTW_FORWARD, FFTW_ESTIMATE);
        backward_ = fftwf_plan_dft_1d(size_, f, f, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    // Square-root periodic Hann on both sides: the product overlap-adds to 1 at half-frame hops.
    for (int k = 0; k < size_; ++k)
        window_[static_cast<size_t>(k)] = std::sqrt(0.5f - 0.5f * std::cos(2.0f * static_cast<float>(M_PI) * k / size_));
    const int frames_per_second = std::max(1, rate / hop_);
    sub_len_ = std::max(1, frames_per_second * 3 / 2 / kSubWindows);  // 1.5 s in all
    bins_.reserve(static_cast<size_t>(size_));
    set_band(-0.5 * rate_, 0.5 * rate_, false);
    reset();
}

SpectralNr::~SpectralNr()
{
    const PlannerLock lock;
    fftwf_destroy_plan(forward_);
    fftwf_destroy_plan(backward_);
    fftwf_free(fft_);
}

void SpectralNr::reset()
{
    std::fill(input_.begin(), input_.end(), cfloat());
    std::fill(output_.begin(), output_.end(), cfloat());
    filling_ = 1;
    served_ = 0;
    std::fill(prev_clean_.begin(), prev_clean_.end(), 0.0f);
    std::fill(spp_.begin(), spp_.end(), 0.0f);
    std::fill(presence_.begin(), presence_.end(), 0.0f);
    fill_outside_band();
    frames_seen_ = 0;
    input_span_.clear();
    fill_ = 0;
    sub_frames_ = 0;
    sub_index_ = 0;
}

void SpectralNr::process(cdouble *samples, int count)
{
    double input_peak = 0.0;
    for (int n = 0; n < count; ++n) {
        input_peak = std::max({input_peak, std::abs(samples[n].real()), std::abs(samples[n].imag())});
        input_[static_cast<size_t>(filling_ * hop_ + fill_)] = cfloat(samples[n]);
        samples[n] = cdouble(output_[static_cast<size_t>(served_ * hop_ + fill_)]);
        if (++fill_ == hop_) {
            fill_ = 0;
            process_frame();
        }
    }
    // The block comes from the last frames' input, a frame and a half back
    // (a frame is no longer than the program's blocks).
    if (!guard_.pass_following(samples, static_cast<size_t>(count), input_span_.take(input_peak)))
        reset();
}

void SpectralNr::process_frame()
{
    // The frame is the older hop, then the one just filled; the older one's
    // half takes the next hop.
    const cfloat *older = input_.data() + (1 - filling_) * hop_;
    const cfloat *newer = input_.data() + filling_ * hop_;
    for (int k = 0; k < hop_; ++k) {
        fft_[k] = older[k] * window_[static_cast<size_t>(k)];
        fft_[hop_ + k] = newer[k] * window_[static_cast<size_t>(hop_ + k)];
    }
    filling_ = 1 - filling_;
    fftwf_execute(forward_);
    // After the first frame only the band's bins are read.
    if (frames_seen_ == 0)
        for (int k = 0; k < size_; ++k)
            power_[static_cast<size_t>(k)] = std::norm(fft_[k]);
    else
        for (const int k : bins_)
            power_[static_cast<size_t>(k)] = std::norm(fft_[k]);

    estimate_noise();
    compute_gains();
    ++frames_seen_;

    const float scale = 1.0f / static_cast<float>(size_);
    for (int k = 0; k < size_; ++k)
        fft_[k] *= gain_[static_cast<size_t>(k)] * scale;
    fftwf_execute(backward_);
    // Overlap-add: the half served during the hop that just ended starts
    // afresh as the frame's second half; the other, holding the last frame's
    // second half, completes and is served next.
    cfloat *first = output_.data() + (1 - served_) * hop_;
    cfloat *second = output_.data() + served_ * hop_;
    std::fill(second, second + hop_, cfloat());
    for (int k = 0; k < hop_; ++k) {
        first[k] += fft_[k] * window_[static_cast<size_t>(k)];
        second[k] += fft_[hop_ + k] * window_[static_cast<size_t>(hop_ + k)];
    }
    served_ = 1 - served_;
}

void SpectralNr::estimate_noise()
{
    if (frames_seen_ == 0) {
        std::copy(power_.begin(), power_.end(), smoothed_.begin());
        std::copy(power_.begin(), power_.end(), noise_.begin());
        std::copy(power_.begin(), power_.end(), sub_min_.begin());
        std::copy(power_.begin(), power_.end(), past_min_.begin());
        for (int w = 0; w < kSubWindows; ++w)
            std::copy(power_.begin(), power_.end(), history_min_.begin() + static_cast<long>(w) * size_);
        return;
    }
    // The power smoothed over frames and its minimum over sub-windows that
    // span 1.5 s, kept for every method: the minimum is the long-term floor.
    for (const int k : bins_) {
        float &sm = smoothed_[static_cast<size_t>(k)];
        sm = kSmoothing * sm + (1.0f - kSmoothing) * power_[static_cast<size_t>(k)];
        float &m = sub_min_[static_cast<size_t>(k)];
        m = std::min(m, sm);
        scratch_[static_cast<size_t>(k)] = kMinimumBias * std::min(m, past_min_[static_cast<size_t>(k)]);
    }
    if (++sub_frames_ >= sub_len_) {
        sub_frames_ = 0;
        std::copy(sub_min_.begin(), sub_min_.end(), history_min_.begin() + static_cast<long>(sub_index_) * size_);
        sub_index_ = (sub_index_ + 1) % kSubWindows;
        for (const int k : bins_) {
            float lowest = sub_min_[static_cast<size_t>(k)];
            for (int w = 0; w < kSubWindows; ++w)
                lowest = std::min(lowest, history_min_[static_cast<size_t>(w) * size_ + k]);
            past_min_[static_cast<size_t>(k)] = lowest;
        }
        std::copy(smoothed_.begin(), smoothed_.end(), sub_min_.begin());
    }
    switch (settings_.npe_method) {
    case 1: {  // speech-presence probability MMSE estimate
        // The floor is trusted once every sub-window holds real minima.
        const bool floor_valid = frames_seen_ > (kSubWindows + 1) * sub_len_;
        for (const int k : bins_) {
            const float lambda = std::max(noise_[static_cast<size_t>(k)], 1e-30f);
            const float y = power_[static_cast<size_t>(k)];
            float p = 1.0f / (1.0f + (1.0f + kPriorSnr) * std::exp(-y / lambda * kPriorSnr / (1.0f + kPriorSnr)));
            float &avg = spp_[static_cast<size_t>(k)];
            avg = 0.9f * avg + 0.1f * p;
            if (avg > 0.99f)
                p = std::min(p, 0.99f);  // keeps the estimate from freezing
            const float expected = (1.0f - p) * y + p * lambda;
            // A signal that rises slowly would be followed as noise: the
            // estimate stays within 6 dB of the long-term floor.
            const float estimate = 0.8f * lambda + 0.2f * expected;
            const float floor = scratch_[static_cast<size_t>(k)];
            noise_[static_cast<size_t>(k)] = floor_valid ? std::min(estimate, 4.0f * floor) : estimate;
        }
        break;
    }
    case 2:  // continuous minimum tracking
        for (const int k : bins_) {
            const float sm = smoothed_[static_cast<size_t>(k)];
            float &lambda = noise_[static_cast<size_t>(k)];
            if (sm < lambda)
                lambda = sm;
            else
                lambda = 0.998f * lambda + 0.002f * sm + 1e-4f * (sm - lambda);
        }
        break;
    default:  // minimum statistics
        for (const int k : bins_)
            noise_[static_cast<size_t>(k)] = scratch_[static_cast<size_t>(k)];
        break;
    }
}

void SpectralNr::compute_gains()
{
    const float threshold = std::pow(10.0f, static_cast<float>(settings_.zeta_thresh));
    const float t2 = static_cast<float>(std::clamp(settings_.t2, 0.0, 1.0));
    for (const int k : bins_) {
        const float lambda = std::max(noise_[static_cast<size_t>(k)], 1e-30f);
        const float gamma = std::min(power_[static_cast<size_t>(k)] / lambda, 1e6f);
        const float xi = std::max(kDecisionDirected * prev_clean_[static_cast<size_t>(k)] / lambda
                                      + (1.0f - kDecisionDirected) * std::max(gamma - 1.0f, 0.0f),
                                  1e-3f);
        const float wiener = xi / (1.0f + xi);
        const float v = std::clamp(xi * gamma / (1.0f + xi), 1e-4f, 60.0f);
        float g;
        switch (settings_.gain_method) {
        case 1: {  // MMSE short-time spectral amplitude
            const double e = std::exp(-0.5 * v);
            const double bessel = (1.0 + v) * std::cyl_bessel_i(0.0, 0.5 * v) + v * std::cyl_bessel_i(1.0, 0.5 * v);
            g = static_cast<float>(0.5 * std::sqrt(M_PI) * std::sqrt(v) / gamma * e * bessel);
            if (!std::isfinite(g) || v >= 60.0f)
                g = wiener;
            break;
        }
        case 2:  // MMSE log-spectral amplitude; std::expint(-v) is -E1(v)
            g = wiener * static_cast<float>(std::exp(-0.5 * std::expint(-static_cast<double>(v))));
            break;
        case 3:
            g = xi < threshold ? wiener * t2 : wiener;
            break;
        default:
            g = wiener;
            break;
        }
        // Speech-presence weighting: where the bin is unlikely to hold a
        // signal the gain goes to the floor, so every method takes noise
        // down as far; the presence is smoothed over frames so single noise
        // peaks do not open a bin for a frame (musical noise).
        const float presence = 1.0f / (1.0f + (1.0f + kPriorSnr) * std::exp(-gamma * kPriorSnr / (1.0f + kPriorSnr)));
        float &p = presence_[static_cast<size_t>(k)];
        p = kPresenceSmoothing * p + (1.0f - kPresenceSmoothing) * presence;
        g = std::clamp(g, kFloorGain, 1.0f);
        // g^p * floor^(1-p), with one exponential.
        g = kFloorGain * std::exp(p * std::log(g / kFloorGain));
        scratch_[static_cast<size_t>(k)] = g;
    }
    if (settings_.ae_run) {
        // Musical-noise filter: each gain is averaged with its two neighbours.
        for (const int k : bins_) {
            const float left = scratch_[static_cast<size_t>((k + size_ - 1) % size_)];
            const float right = scratch_[static_cast<size_t>((k + 1) % size_)];
            gain_[static_cast<size_t>(k)] = 0.25f * left + 0.5f * scratch_[static_cast<size_t>(k)] + 0.25f * right;
        }
    } else {
        for (const int k : bins_)
            gain_[static_cast<size_t>(k)] = scratch_[static_cast<size_t>(k)];
    }
    for (const int k : bins_)
        prev_clean_[static_cast<size_t>(k)] = gain_[static_cast<size_t>(k)] * gain_[static_cast<size_t>(k)] * power_[static_cast<size_t>(k)];
    if (real_input_)
        for (const int k : bins_)
            if (k > 0)
                gain_[static_cast<size_t>(size_ - k)] = gain_[static_cast<size_t>(k)];
}

void SpectralNr::set_band(double low_hz, double high_hz, bool real_input)
{
    real_input_ = real_input;
    const double bin_hz = static_cast<double>(rate_) / size_;
    if (real_input) {
        high_hz = std::max(std::abs(low_hz), std::abs(high_hz));
        low_hz = 0.0;
    }
    // A few bins past each edge keep the filter's skirts in.
    long first = static_cast<long>(std::floor(std::min(low_hz, high_hz) / bin_hz)) - kBandMarginBins;
    long last = static_cast<long>(std::ceil(std::max(low_hz, high_hz) / bin_hz)) + kBandMarginBins;
    if (real_input) {
        first = 0;
        last = std::min<long>(last, size_ / 2);
    } else if (last - first + 1 >= size_) {
        first = 0;
        last = size_ - 1;
    }
    bins_.clear();
    for (long f = first; f <= last; ++f)
        bins_.push_back(static_cast<int>(((f % size_) + size_) % size_));
    fill_outside_band();
}

// Bins outside the band hold only what the band-pass left: they stay at the floor.
void SpectralNr::fill_outside_band()
{
    std::fill(gain_.begin(), gain_.end(), kFloorGain);
    std::fill(scratch_.begin(), scratch_.end(), kFloorGain);
    for (const int k : bins_)
        gain_[static_cast<size_t>(k)] = 1.0f;
    if (real_input_)
        for (const int k : bins_)
            if (k > 0)
                gain_[static_cast<size_t>(size_ - k)] = 1.0f;
}

}  // namespace wdsp
