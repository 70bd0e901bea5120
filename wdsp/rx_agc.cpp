#include "wdsp/rx_agc.h"

#include "wdsp/common/cpu_features.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace wdsp {

namespace {

// sqrt of the norm: std::abs goes through hypot, several times slower.
[[gnu::always_inline]] inline float magnitude_of(const cdouble &z)
{
    return static_cast<float>(std::sqrt(std::norm(z)));
}

void magnitudes_portable(const cdouble *in, int count, float *out)
{
    for (int n = 0; n < count; ++n)
        out[n] = magnitude_of(in[n]);
}

// Four samples a step with the same roundings as magnitude_of: products and
// sum in double (no fused multiply-add), a correctly rounded square root, then
// one rounding to float.
[[gnu::target("avx2")]] void magnitudes_avx2(const cdouble *in, int count, float *out)
{
    const double *x = reinterpret_cast<const double *>(in);
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        const __m256d a = _mm256_loadu_pd(x + 2 * n);      // re0 im0 re1 im1
        const __m256d b = _mm256_loadu_pd(x + 2 * n + 4);  // re2 im2 re3 im3
        const __m256d aa = _mm256_mul_pd(a, a), bb = _mm256_mul_pd(b, b);
        // re^2 + im^2 in the order 0 2 1 3; the permute puts it back.
        const __m256d norms = _mm256_permute4x64_pd(_mm256_hadd_pd(aa, bb), 0xd8);
        _mm_storeu_ps(out + n, _mm256_cvtpd_ps(_mm256_sqrt_pd(norms)));
    }
    for (; n < count; ++n)
        out[n] = magnitude_of(in[n]);
}

// The delay line's exchange over a run inside it: the line's oldest sample
// line[n] leaves scaled by gain[n] as samples[n], which takes its place.
void exchange_portable(cdouble *samples, const float *gain, int count, cdouble *line)
{
    for (int n = 0; n < count; ++n) {
        const cdouble out = line[n];
        line[n] = samples[n];
        samples[n] = out * static_cast<double>(gain[n]);
    }
}

// Four samples a step.
[[gnu::target("avx2")]] void exchange_avx2(cdouble *samples, const float *gain, int count, cdouble *line)
{
    double *x = reinterpret_cast<double *>(samples);
    double *l = reinterpret_cast<double *>(line);
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        const __m256d g = _mm256_cvtps_pd(_mm_loadu_ps(gain + n));  // exact, as the scalar cast
        const __m256d out_a = _mm256_loadu_pd(l + 2 * n), out_b = _mm256_loadu_pd(l + 2 * n + 4);
        const __m256d in_a = _mm256_loadu_pd(x + 2 * n), in_b = _mm256_loadu_pd(x + 2 * n + 4);
        _mm256_storeu_pd(l + 2 * n, in_a);
        _mm256_storeu_pd(l + 2 * n + 4, in_b);
        _mm256_storeu_pd(x + 2 * n, _mm256_mul_pd(out_a, _mm256_permute4x64_pd(g, 0x50)));      // g0 g0 g1 g1
        _mm256_storeu_pd(x + 2 * n + 4, _mm256_mul_pd(out_b, _mm256_permute4x64_pd(g, 0xfa)));  // g2 g2 g3 g3
    }
    exchange_portable(samples + n, gain + n, count - n, line + n);
}

using Exchange = void (*)(cdouble *, const float *, int, cdouble *);

using Magnitudes = void (*)(const cdouble *, int, float *);

Magnitudes magnitudes()
{
    static const Magnitudes chosen = cpu_has_avx2() ? magnitudes_avx2 : magnitudes_portable;
    return chosen;
}

}  // namespace

Agc::Agc(int rate)
    : rate_(std::max(rate, 1)),
      delay_(static_cast<size_t>(rate_ * kMaxAttackMs / 1000 + 1)),
      piece_(delay_.size()), suffix_peak_(delay_.size() + 1)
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

// Inlined into the per-sample loop, on the loop's copy of the changing state.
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

void Agc::window_peaks(float *magnitudes, int count, PeakPieces &pieces)
{
    float *piece = piece_.data();
    float *suffix = suffix_peak_.data();
    for (int n = 0; n < count;) {
        const int run = std::min(count - n, window_ - pieces.offset);
        float *held = piece + pieces.offset;
        // The window of the sample at offset o starts at o + 1 in the last piece.
        const float *from_start = suffix + pieces.offset + 1;
        float *m = magnitudes + n;
        float rising = pieces.rising;
        for (int j = 0; j < run; ++j) {
            held[j] = m[j];
            rising = std::max(rising, m[j]);
            m[j] = std::max(from_start[j], rising);
        }
        pieces.rising = rising;
        pieces.offset += run;
        n += run;
        if (pieces.offset == window_) {
            // suffix[window_] stays 0: magnitudes are never below it; no
            // window starts at offset 0 of the last piece.
            for (int i = window_ - 1; i > 0; --i)
                suffix[i] = std::max(piece[i], suffix[i + 1]);
            pieces = PeakPieces{};
        }
    }
}

// With the AGC off only the delay runs; when it comes on again, the window
// of samples still in the delay line rebuilds the window peaks and the
// envelope starts at their peak, as if it had followed them.
void Agc::warm_up()
{
    // Nothing before the window: a piece starts with its first sample.
    std::fill(suffix_peak_.begin(), suffix_peak_.end(), 0.0f);
    pieces_ = PeakPieces{};
    float peak = 0.0f;
    for (int d = 0; d < window_; ++d) {  // oldest first
        const int at = write_ + d < window_ ? write_ + d : write_ + d - window_;
        peak = magnitude_of(delay_[static_cast<size_t>(at)]);
        window_peaks(&peak, 1, pieces_);
    }
    envelope_ = peak;
    hang_left_ = 0;
    warm_ = true;
}

void Agc::process(cdouble *samples, int count, float *gains)
{
    if (settings_.mode <= 0 || settings_.mode > 4)
        process_fixed(samples, count, gains);
    else
        process_adaptive(samples, count, gains);
    if (guard_.pass(samples, static_cast<size_t>(count), envelope_))
        return;
    reset();
    gain_ = 1.0f;
    if (gains != nullptr)
        std::fill(gains, gains + count, 1.0f);  // what takes them out divides by them
}

void Agc::process_fixed(cdouble *samples, int count, float *gains)
{
    const double gain = fixed_gain_;
    for (int n = 0; n < count; ++n) {
        const cdouble out = delay_[static_cast<size_t>(write_)];
        delay_[static_cast<size_t>(write_)] = samples[n];
        write_ = next(write_, window_);
        samples[n] = out * gain;
    }
    if (gains != nullptr)
        std::fill(gains, gains + count, fixed_gain_);
    warm_ = false;
}

void Agc::restart_on(const cdouble *samples, int count)
{
    const float carried = envelope_;
    std::fill(delay_.begin(), delay_.end(), cdouble());
    write_ = 0;
    for (int n = 0; n < std::min(count, window_); ++n)
        delay_[static_cast<size_t>(n)] = samples[n];
    warm_up();
    envelope_ = std::max(envelope_, carried);
}

void Agc::process_adaptive(cdouble *samples, int count, float *gains)
{
    if (!warm_)
        warm_up();
    // The loop's state in locals: a store through `gains` might otherwise
    // change the float members, which would be read back after every sample.
    float envelope = envelope_;
    int hang_left = hang_left_;
    int write = write_;
    float gain = gain_;
    const int hang_samples = hang_samples_;
    const float attack = attack_coef_, decay = decay_coef_, hang_level = hang_level_;
    PeakPieces pieces = pieces_;
    Slope slope = slope_;
    cdouble *delay = delay_.data();
    const Magnitudes find_magnitudes = magnitudes();
    const Exchange exchange = cpu_has_avx2() ? exchange_avx2 : exchange_portable;
    float *magnitude = magnitude_.data();
    // A chunk at a time: the magnitudes in vector steps, the window peaks,
    // the envelope and the gain sample by sample, then the delay line's
    // exchange and the gains' products in vector steps again.
    for (int start = 0; start < count; start += kChunk) {
        const int end = std::min(start + kChunk, count);
        find_magnitudes(samples + start, end - start, magnitude);
        window_peaks(magnitude, end - start, pieces);
        float *chunk_gain = gains != nullptr ? gains + start : gain_scratch_.data();
        for (int n = 0; n < end - start; ++n) {
            const float peak = magnitude[n];

            if (peak >= envelope) {
                envelope += attack * (peak - envelope);
                hang_left = envelope > hang_level ? hang_samples : 0;
            } else if (hang_left > 0) {
                --hang_left;
            } else {
                envelope += decay * (peak - envelope);
            }
            gain = target_gain(envelope, slope);
            chunk_gain[n] = gain;
        }
        for (int n = start; n < end;) {
            const int run = std::min(end - n, window_ - write);
            exchange(samples + n, chunk_gain + (n - start), run, delay + write);
            n += run;
            write += run;
            if (write == window_)
                write = 0;
        }
    }
    pieces_ = pieces;
    slope_ = slope;
    envelope_ = envelope;
    hang_left_ = hang_left;
    write_ = write;
    gain_ = gain;
}

void Agc::reset()
{
    std::fill(delay_.begin(), delay_.end(), cdouble());
    std::fill(piece_.begin(), piece_.end(), 0.0f);
    std::fill(suffix_peak_.begin(), suffix_peak_.end(), 0.0f);
    pieces_ = PeakPieces{};
    warm_ = true;  // the silent delay line's peaks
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
