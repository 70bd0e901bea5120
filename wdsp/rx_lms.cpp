#include "wdsp/rx_lms.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

namespace {

// The leakage value is scaled so its usual 0.1 bounds the weights without
// holding a tone's prediction far below its level (about -50 dB of notch depth).
constexpr float kLeakScale = 0.01f;

}  // namespace

LeakyLms::LeakyLms(Output output, const char *stage)
    : output_(output), weights_(kMaxTaps), line_(2 * (kMaxTaps + kMaxDelay + 1)),
      size_(kMaxTaps + kMaxDelay + 1), guard_(stage)
{
}

void LeakyLms::configure(int taps, int delay, double gain, double leakage)
{
    taps_ = std::clamp(taps, 1, kMaxTaps);
    delay_ = std::clamp(delay, 1, kMaxDelay);
    reset();
    two_mu_ = static_cast<float>(std::clamp(gain, 0.0, 1.0));
    leakage_ = static_cast<float>(std::clamp(leakage, 0.0, 1000.0));
}

void LeakyLms::process(float *samples, int count)
{
    // Leakage pulls the weights toward zero, which keeps the filter from
    // locking on a tone forever and bounds it on correlated noise.
    const float keep = 1.0f - two_mu_ * leakage_ * kLeakScale;
    float input_peak = 0.0f;
    for (int n = 0; n < count; ++n) {
        const float x = samples[n];
        input_peak = std::max(input_peak, std::abs(x));
        // The taps read the samples delay_ .. delay_ + taps_ - 1 behind x.
        const float *d = &line_[static_cast<size_t>(head_ + delay_ - 1)];
        float y = 0.0f;
        for (int j = 0; j < taps_; ++j)
            y += weights_[static_cast<size_t>(j)] * d[j];
        const float error = x - y;
        // The error's power in the divisor bounds each sample's change of the
        // weights to two_mu / 2, whatever the window holds: a window near
        // silence (the gap of a stage switched in before this one) facing a
        // loud sample would otherwise throw the weights far off at once.
        const float step = two_mu_ * error / static_cast<float>(power_ + error * error + 1e-10);
        for (int j = 0; j < taps_; ++j)
            weights_[static_cast<size_t>(j)] = keep * weights_[static_cast<size_t>(j)] + step * d[j];
        head_ = (head_ + size_ - 1) % size_;
        line_[static_cast<size_t>(head_)] = x;
        line_[static_cast<size_t>(head_ + size_)] = x;
        // Running power of the next tap window, summed afresh now and then so
        // rounding cannot pile up after a strong signal.
        const float *w = &line_[static_cast<size_t>(head_ + delay_ - 1)];
        if (++since_sum_ >= 4096) {
            since_sum_ = 0;
            power_ = 0.0;
            for (int j = 0; j < taps_; ++j)
                power_ += static_cast<double>(w[j]) * w[j];
        } else {
            power_ = std::max(0.0, power_ + static_cast<double>(w[0]) * w[0] - static_cast<double>(w[taps_]) * w[taps_]);
        }
        samples[n] = output_ == kPrediction ? y : error;
    }
    // Too large a gain or leakage makes the weights grow without bound. The
    // block is made from its input and the line's, which reaches up to
    // kMaxDelay + kMaxTaps samples back (two of the program's blocks).
    if (!guard_.pass_following(samples, static_cast<size_t>(count), input_span_.take(input_peak)))
        reset();
}

void LeakyLms::reset()
{
    std::fill(weights_.begin(), weights_.end(), 0.0f);
    std::fill(line_.begin(), line_.end(), 0.0f);
    head_ = 0;
    power_ = 0.0;
    input_span_.clear();
    since_sum_ = 0;
}

}  // namespace wdsp
