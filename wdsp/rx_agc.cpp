#include "wdsp/rx_agc.h"

#include <algorithm>
#include <cmath>

namespace wdsp {

Agc::Agc(int rate)
    : rate_(std::max(rate, 1)),
      delay_(static_cast<size_t>(rate_ * kMaxAttackMs / 1000 + 1)),
      peak_value_(delay_.size() + 1), peak_time_(delay_.size() + 1)
{
    configure(settings_);
}

void Agc::configure(const AgcSettings &settings)
{
    const bool window_changed = settings.attack_ms != settings_.attack_ms;
    settings_ = settings;
    const int attack = std::clamp(settings_.attack_ms, 1, kMaxAttackMs);
    window_ = std::clamp(rate_ * attack / 1000, 1, static_cast<int>(delay_.size()));
    // Rising envelope settles within the look-ahead window.
    attack_coef_ = 1.0f - std::exp(-5.0f / static_cast<float>(window_));
    const float decay_s = std::max(settings_.decay_ms, 1) / 1000.0f;
    decay_coef_ = 1.0f - std::exp(-1.0f / (decay_s * static_cast<float>(rate_)));
    hang_samples_ = std::max(settings_.hang_ms, 0) * rate_ / 1000;
    const float top = static_cast<float>(std::clamp(settings_.top_db, 0.0, 160.0));
    max_gain_ = std::pow(10.0f, top / 20.0f);
    fixed_gain_ = std::pow(10.0f, kFixedGainDb / 20.0f);
    const float threshold = std::clamp(settings_.hang_threshold, 0, 100) / 100.0f;
    hang_level_ = std::pow(10.0f, -top * (1.0f - threshold) / 20.0f);
    exponent_ = top > 0.0f ? std::clamp(settings_.slope, 0, 200) / 10.0f / top : 0.0f;
    if (window_changed)
        reset();
}

// Inlined into the per-sample loop, as is push_peak, on the loop's copy of
// the changing state.
[[gnu::always_inline]] inline float Agc::target_gain(float envelope, Slope &slope) const
{
    if (envelope <= 0.0f)
        return max_gain_;
    // The slope term envelope^exponent barely moves from sample to sample, so
    // it is worked out afresh only every few samples.
    if (--slope.countdown <= 0) {
        slope.countdown = kSlopeRefresh;
        slope.term = std::exp(exponent_ * std::log(envelope));
    }
    return std::min(kTarget * slope.term / envelope, max_gain_);
}

namespace {

// The index after i in a ring of `size`: a compare where a division per
// sample would cost more than the rest of the loop.
int next(int i, int size) { return i + 1 == size ? 0 : i + 1; }

}  // namespace

// The window's peak after `magnitude` joins it at queue.time (then advanced).
[[gnu::always_inline]] inline float Agc::push_peak(float magnitude, PeakQueue &queue)
{
    const int capacity = static_cast<int>(peak_value_.size());
    float *value = peak_value_.data();
    long *time = peak_time_.data();
    // Window peak over the look-ahead span, kept in a monotonic queue.
    while (queue.head != queue.tail) {
        const int last = (queue.tail == 0 ? capacity : queue.tail) - 1;
        if (value[last] > magnitude)
            break;
        queue.tail = last;
    }
    value[queue.tail] = magnitude;
    time[queue.tail] = queue.time;
    queue.tail = next(queue.tail, capacity);
    while (time[queue.head] <= queue.time - window_)
        queue.head = next(queue.head, capacity);
    ++queue.time;
    return value[queue.head];
}

// With the AGC off only the delay runs; when it comes on again, the window
// of samples still in the delay line rebuilds the peak queue and the
// envelope starts at their peak, as if it had followed them.
void Agc::warm_up()
{
    const int size = static_cast<int>(delay_.size());
    PeakQueue queue{0, 0, queue_.time - window_};
    float peak = 0.0f;
    for (int d = window_; d > 0; --d) {
        const int at = write_ >= d ? write_ - d : write_ + size - d;
        peak = push_peak(static_cast<float>(std::sqrt(std::norm(delay_[static_cast<size_t>(at)]))), queue);
    }
    queue_ = queue;
    envelope_ = peak;
    hang_left_ = 0;
    warm_ = true;
}

void Agc::process(cdouble *samples, int count, float *gains)
{
    const int size = static_cast<int>(delay_.size());
    const bool fixed = settings_.mode <= 0 || settings_.mode > 4;
    if (fixed) {
        const double gain = fixed_gain_;
        for (int n = 0; n < count; ++n) {
            const int read = write_ >= window_ ? write_ - window_ : write_ + size - window_;
            const cdouble out = delay_[static_cast<size_t>(read)];
            delay_[static_cast<size_t>(write_)] = samples[n];
            write_ = next(write_, size);
            samples[n] = out * gain;
        }
        if (gains != nullptr)
            std::fill(gains, gains + count, fixed_gain_);
        queue_.time += count;
        warm_ = false;
        return;
    }
    if (!warm_)
        warm_up();
    // The loop's state in locals: a store through `gains` might otherwise
    // change the float members, which would be read back after every sample.
    float envelope = envelope_;
    int hang_left = hang_left_;
    int write = write_;
    // The delay's read end, a window behind the write end, steps with it.
    int read = write >= window_ ? write - window_ : write + size - window_;
    float gain = gain_;
    const int hang_samples = hang_samples_;
    const float attack = attack_coef_, decay = decay_coef_, hang_level = hang_level_;
    PeakQueue queue = queue_;
    Slope slope = slope_;
    cdouble *delay = delay_.data();
    for (int n = 0; n < count; ++n) {
        const cdouble in = samples[n];
        // sqrt of the norm: std::abs goes through hypotf, several times slower.
        const float peak = push_peak(static_cast<float>(std::sqrt(std::norm(in))), queue);

        if (peak >= envelope) {
            envelope += attack * (peak - envelope);
            hang_left = envelope > hang_level ? hang_samples : 0;
        } else if (hang_left > 0) {
            --hang_left;
        } else {
            envelope += decay * (peak - envelope);
        }

        const cdouble out = delay[read];
        delay[write] = in;
        read = next(read, size);
        write = next(write, size);
        gain = target_gain(envelope, slope);
        samples[n] = out * static_cast<double>(gain);
        if (gains != nullptr)
            gains[n] = gain;
    }
    queue_ = queue;
    slope_ = slope;
    envelope_ = envelope;
    hang_left_ = hang_left;
    write_ = write;
    gain_ = gain;
}

void Agc::reset()
{
    std::fill(delay_.begin(), delay_.end(), cdouble());
    queue_ = PeakQueue{};
    warm_ = true;  // an empty queue is the silent delay line's
    write_ = 0;
    envelope_ = 0.0f;
    hang_left_ = 0;
    slope_.countdown = 0;
}

float Agc::gain_db() const
{
    return 20.0f * std::log10(std::max(gain_, 1e-12f));
}

}  // namespace wdsp
