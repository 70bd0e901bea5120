#include "wdsp/rx_snb.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

constexpr float kThresholdPower = 100.0f;  // 20 dB over the average

}  // namespace

SpectralBlanker::SpectralBlanker(int rate)
    : average_coef_(1.0f - std::exp(-1.0f / (0.05f * static_cast<float>(std::max(rate, 1))))),
      hang_samples_(std::clamp(rate / 100000, 1, kLookAhead / 2))
{
}

void SpectralBlanker::process(cdouble *samples, int count)
{
    for (int n = 0; n < count; ++n) {
        const cdouble in = samples[n];
        const float power = static_cast<float>(std::norm(in));
        if (average_ <= 0.0f)
            average_ = power;
        const bool impulse = power > kThresholdPower * average_;
        // An impulse feeds the average only up to the threshold, so a run of
        // them cannot lift it, nor a quiet start lock the blanker shut.
        average_ += average_coef_ * (std::min(power, kThresholdPower * average_) - average_);
        bool bad = impulse;
        if (impulse)
            hang_left_ = hang_samples_;
        else if (hang_left_ > 0) {
            --hang_left_;
            bad = true;
        }

        // The oldest sample leaves and the new one takes its place.
        const cdouble leaving = ring_[static_cast<size_t>(head_)];
        const bool leaving_bad = bad_[static_cast<size_t>(head_)];
        ring_[static_cast<size_t>(head_)] = in;
        bad_[static_cast<size_t>(head_)] = bad;
        head_ = (head_ + 1) % kLookAhead;

        if (!leaving_bad) {
            last_clean_ = leaving;
            gap_length_ = 0;
            samples[n] = leaving;
            continue;
        }
        if (gap_length_ == 0) {
            // First sample of a gap: find where it ends within the look-ahead.
            gap_position_ = 0;
            gap_length_ = -1;
            for (int d = 0; d < kLookAhead; ++d) {
                const int index = (head_ + d) % kLookAhead;
                if (!bad_[static_cast<size_t>(index)]) {
                    gap_length_ = d + 2;  // steps from the last clean sample to the next
                    gap_end_ = ring_[static_cast<size_t>(index)];
                    break;
                }
            }
        }
        ++gap_position_;
        if (gap_length_ > 0)
            samples[n] = last_clean_ + (gap_end_ - last_clean_) * (static_cast<double>(gap_position_) / gap_length_);
        else
            samples[n] = last_clean_;
        if (gap_length_ > 0 && gap_position_ >= gap_length_ - 1)
            gap_length_ = 0;
    }
    if (!guard_.pass(samples, static_cast<size_t>(count), average_))
        reset();
}

void SpectralBlanker::reset()
{
    average_ = 0.0f;
    hang_left_ = 0;
    ring_.fill(cdouble());
    bad_.fill(false);
    head_ = 0;
    last_clean_ = cdouble();
    gap_length_ = 0;
}

}  // namespace wdsp
