#include "wdsp/analyzer.h"

#include <algorithm>
#include <cmath>

#include <liquid/liquid.h>

#include "wdsp/common/fftw_planner.h"
#include "wdsp/wisdom.h"

namespace wdsp {

namespace {
constexpr int kMaxTimeFrames = 64;
constexpr int kMaxFrameGap = 1 << 26;  // pairs between frames: minutes at any rate
constexpr double kFloorPower = 1e-20;  // -200 dB, below anything the display shows

double window_value(int type, int i, int n, double kaiser_beta)
{
    const auto u = static_cast<unsigned>(i), len = static_cast<unsigned>(n);
    switch (type) {
    case kWinHarris4:
        return liquid_blackmanharris(u, len);
    case kWinHann:
        return liquid_hann(u, len);
    case kWinFlatTop:
        return liquid_flattop(u, len);
    case kWinHamming:
        return liquid_hamming(u, len);
    case kWinKaiser:
        return liquid_kaiser(u, len, static_cast<float>(kaiser_beta));
    case kWinHarris7:
        return liquid_blackmanharris7(u, len);
    default:
        return 1.0;
    }
}

double to_db(double power) { return 10.0 * std::log10(std::max(power, kFloorPower)); }
}  // namespace

Analyzer::Analyzer(int max_fft_size) : max_fft_(max_fft_size) {}

Analyzer::~Analyzer()
{
    destroy_plan(plan_);
    fftw_free(fft_in_);
    fftw_free(fft_out_);
}

bool Analyzer::configure(const AnalyzerSetup &wanted)
{
    AnalyzerSetup s = wanted;
    if (s.fft_size < 2 || s.fft_size > max_fft_ || s.samples < 1 || s.pixels < 1)
        return false;
    if (s.overlap >= s.fft_size || s.overlap < -kMaxFrameGap)
        s.overlap = 0;
    if (s.clip_low < 0 || s.clip_high < 0 || s.clip_low + s.clip_high >= s.fft_size)
        s.clip_low = s.clip_high = 0;
    s.ring_size = std::max(s.ring_size, s.fft_size + s.samples);

    std::lock_guard<std::mutex> lock(mutex_);
    if (s.fft_size != setup_.fft_size || plan_ == nullptr) {
        destroy_plan(plan_);
        plan_ = nullptr;
        fftw_free(fft_in_);
        fftw_free(fft_out_);
        fft_in_ = fftw_alloc_complex(static_cast<size_t>(s.fft_size));
        fft_out_ = fftw_alloc_complex(static_cast<size_t>(s.fft_size));
        setup_.fft_size = s.fft_size;
        make_plan();
    }
    setup_ = s;
    window_.resize(static_cast<size_t>(s.fft_size));
    double sum = 0.0;
    for (int i = 0; i < s.fft_size; ++i) {
        window_[static_cast<size_t>(i)] = window_value(s.window, i, s.fft_size, s.kaiser_beta);
        sum += window_[static_cast<size_t>(i)];
    }
    window_gain_ = sum * sum;
    ring_.assign(2 * static_cast<size_t>(s.ring_size), 0.0);
    ring_pos_ = ring_filled_ = since_frame_ = 0;
    power_.assign(static_cast<size_t>(s.fft_size), kFloorPower);
    frame_px_.assign(static_cast<size_t>(s.pixels), kFloorPower);
    average_px_.assign(static_cast<size_t>(s.pixels), kFloorPower);
    out_db_.assign(static_cast<size_t>(s.pixels), static_cast<float>(to_db(kFloorPower)));
    history_.assign(static_cast<size_t>(kMaxTimeFrames) * static_cast<size_t>(s.pixels), 0.0);
    history_frames_ = history_next_ = 0;
    have_average_ = ready_ = false;
    wanted_ = true;
    return true;
}

void Analyzer::set_detector(int mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    detector_ = std::clamp(mode, static_cast<int>(kDetPeak), static_cast<int>(kDetSample));
}

void Analyzer::set_averaging(int mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    averaging_ = std::clamp(mode, static_cast<int>(kAvPeakHold), static_cast<int>(kAvLogWindow));
    have_average_ = false;
    history_frames_ = history_next_ = 0;
}

void Analyzer::set_average_count(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    average_count_ = std::clamp(count, 1, kMaxTimeFrames);
    history_frames_ = history_next_ = 0;
}

void Analyzer::set_back_multiplier(double mult)
{
    std::lock_guard<std::mutex> lock(mutex_);
    back_mult_ = mult;
}

// The weight of the old average, and the decay of a held peak per frame:
// the back-multiplier when it is a proper fraction, otherwise one that spans
// the average count, so no peak is held for ever.
double Analyzer::back_multiplier() const
{
    if (back_mult_ > 0.0 && back_mult_ < 1.0)
        return back_mult_;
    return 1.0 - 1.0 / average_count_;
}

void Analyzer::feed(const double *qi)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (plan_ == nullptr)
        return;
    const size_t step = static_cast<size_t>(setup_.fft_size - setup_.overlap);
    const size_t fft = static_cast<size_t>(setup_.fft_size);
    const size_t samples = static_cast<size_t>(setup_.samples);
    // A frame reads the newest pairs: when a feed holds a frame's worth, no
    // later frame reaches back into it, and nothing needs to be kept.
    const bool kept = samples < fft;
    if (kept)
        keep(qi, step, fft, samples);
    since_frame_ += samples;
    // One frame, of the newest pairs, once the reader took the last one and
    // the frames' spacing has passed: frames come as fast as the display
    // takes them, at most one a block, and nothing is transformed for a
    // display that does not look.
    if (!wanted_ || since_frame_ < step || (kept && ring_filled_ < fft))
        return;
    if (kept) {
        const size_t ring_pairs = ring_.size() / 2;
        const size_t r = (ring_pos_ + ring_pairs - fft) % ring_pairs;
        const size_t to_end = std::min(fft, ring_pairs - r);
        window_pairs(&ring_[2 * r], to_end, 0);
        window_pairs(ring_.data(), fft - to_end, to_end);
    } else {
        window_pairs(qi + 2 * (samples - fft), fft, 0);
    }
    frame();
    since_frame_ = 0;
    wanted_ = false;
}

void Analyzer::keep(const double *qi, size_t step, size_t fft, size_t samples)
{
    const size_t ring_pairs = ring_.size() / 2;
    // Only the pairs a frame may read are stored: with frames further apart
    // than their length, the first ones after a frame are passed over.
    const size_t unread = step > fft ? step - fft : 0;
    size_t k = since_frame_ < unread ? std::min(samples, unread - since_frame_) : 0;
    ring_pos_ = (ring_pos_ + k) % ring_pairs;
    while (k < samples) {
        const size_t run = std::min(samples - k, ring_pairs - ring_pos_);
        std::copy(qi + 2 * k, qi + 2 * (k + run), ring_.begin() + static_cast<ptrdiff_t>(2 * ring_pos_));
        k += run;
        ring_pos_ = (ring_pos_ + run) % ring_pairs;
    }
    ring_filled_ = std::min(ring_pairs, ring_filled_ + samples);
}

void Analyzer::make_plan()
{
    planned_at_ = measured_plans_generation();
    destroy_plan(plan_);
    plan_ = plan_forward_dft(setup_.fft_size, fft_in_, fft_out_);
}

// The FFT's input from `count` (Q, I) pairs, windowed from window_[first] on.
void Analyzer::window_pairs(const double *qi, size_t count, size_t first)
{
    for (size_t i = 0; i < count; ++i) {
        fft_in_[first + i][0] = window_[first + i] * qi[2 * i + 1];  // I
        fft_in_[first + i][1] = window_[first + i] * qi[2 * i];      // Q
    }
}

void Analyzer::frame()
{
    if (planned_at_ != measured_plans_generation())
        make_plan();  // the measured plan, learnt after this one was made
    fftw_execute(plan_);
    const size_t n = static_cast<size_t>(setup_.fft_size);
    const size_t shift = (n + 1) / 2;  // bin of the lowest frequency
    size_t bin = shift % n;
    for (size_t j = 0; j < n; ++j) {
        const fftw_complex &x = fft_out_[bin];
        // A sample that is not a number or infinite spoils every bin of its
        // frame: the frame counts as the floor, so the averages, which would
        // hold such a value for ever, recover as from silence.
        const double p = (x[0] * x[0] + x[1] * x[1]) / window_gain_;
        power_[j] = std::isfinite(p) ? p : kFloorPower;
        if (++bin == n)
            bin = 0;
    }
    gather(power_);
    average();
    ready_ = true;
}

void Analyzer::gather(const std::vector<double> &power)
{
    const long first = setup_.clip_low;
    const long bins = setup_.fft_size - setup_.clip_low - setup_.clip_high;
    const long pixels = setup_.pixels;
    for (long p = 0; p < pixels; ++p) {
        const long lo = first + p * bins / pixels;
        const long hi = std::max(lo + 1, first + (p + 1) * bins / pixels);
        const auto from = power.begin() + lo, to = power.begin() + hi;
        double v = 0.0;
        switch (detector_) {
        case kDetPeak:
            v = *std::max_element(from, to);
            break;
        case kDetRosenfell: {
            // Rising and falling within the pixel: alternate the maximum and
            // the minimum, so noise keeps its texture; otherwise the peak.
            bool rises = false, falls = false;
            for (auto it = from + 1; it < to; ++it) {
                rises |= *it > *(it - 1);
                falls |= *it < *(it - 1);
            }
            v = (rises && falls && (p % 2 == 0)) ? *std::min_element(from, to) : *std::max_element(from, to);
            break;
        }
        case kDetAverage: {
            double sum = 0.0;
            for (auto it = from; it < to; ++it)
                sum += *it;
            v = sum / static_cast<double>(hi - lo);
            break;
        }
        default:
            v = power[static_cast<size_t>(first + (2 * p + 1) * bins / (2 * pixels))];
            break;
        }
        frame_px_[static_cast<size_t>(p)] = v;
    }
}

void Analyzer::average()
{
    const size_t pixels = frame_px_.size();
    const double b = back_multiplier();
    const bool log = averaging_ == kAvLogWeighted || averaging_ == kAvLogWindow;
    const bool window = averaging_ == kAvLinearWindow || averaging_ == kAvLogWindow;
    if (window) {
        double *slot = history_.data() + static_cast<size_t>(history_next_) * pixels;
        for (size_t p = 0; p < pixels; ++p)
            slot[p] = log ? to_db(frame_px_[p]) : frame_px_[p];
        history_next_ = (history_next_ + 1) % average_count_;
        history_frames_ = std::min(history_frames_ + 1, average_count_);
    }
    for (size_t p = 0; p < pixels; ++p) {
        const double x = log ? to_db(frame_px_[p]) : frame_px_[p];
        double &a = average_px_[p];
        if (window) {
            double sum = 0.0;
            for (int f = 0; f < history_frames_; ++f)
                sum += history_[static_cast<size_t>(f) * pixels + p];
            a = sum / history_frames_;
        } else if (!have_average_) {
            a = x;
        } else {
            switch (averaging_) {
            case kAvPeakHold:
                a = std::max(x, b * a);
                break;
            case kAvLinearWeighted:
            case kAvLogWeighted:
                a = b * a + (1.0 - b) * x;
                break;
            default:
                a = x;
                break;
            }
        }
        out_db_[p] = static_cast<float>(log ? a : to_db(a));
    }
    have_average_ = true;
}

bool Analyzer::pixels(float *out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::copy(out_db_.begin(), out_db_.end(), out);
    const bool ready = ready_;
    ready_ = false;
    wanted_ = true;
    return ready;
}

}  // namespace wdsp
