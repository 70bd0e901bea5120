// The analyzer calls of the engine. Each display's analyzer is shared with
// the calls in progress, so destroying it while a feed runs on another
// thread frees it only after that feed.
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

#include "wdsp/analyzer.h"
#include "wdsp/wdsp.h"

namespace {

constexpr int kDisplays = 16;

std::mutex slots_mutex;
std::array<std::shared_ptr<wdsp::Analyzer>, kDisplays> slots;

std::shared_ptr<wdsp::Analyzer> analyzer(int display)
{
    if (display < 0 || display >= kDisplays)
        return nullptr;
    std::lock_guard<std::mutex> lock(slots_mutex);
    return slots[static_cast<size_t>(display)];
}

}  // namespace

extern "C" {

void XCreateAnalyzer(int display, int *status, int max_fft_size, int /*max_lo*/, int /*max_stitches*/,
                     char * /*data_path*/)
{
    const bool valid = display >= 0 && display < kDisplays && max_fft_size > 1;
    if (valid) {
        auto unit = std::make_shared<wdsp::Analyzer>(max_fft_size);
        std::lock_guard<std::mutex> lock(slots_mutex);
        slots[static_cast<size_t>(display)] = std::move(unit);
    }
    if (status != nullptr)
        *status = valid ? 0 : -1;
}

void DestroyAnalyzer(int display)
{
    if (display < 0 || display >= kDisplays)
        return;
    std::shared_ptr<wdsp::Analyzer> old;
    std::lock_guard<std::mutex> lock(slots_mutex);
    old.swap(slots[static_cast<size_t>(display)]);
}

void SetAnalyzer(int display, int /*pixout*/, int /*fft_count*/, int /*input_type*/, int * /*lo_flags*/,
                 int fft_size, int samples, int window_type, double kaiser_pi, int overlap, int clip,
                 int span_clip_low, int span_clip_high, int pixels, int /*stitches*/, int /*calset*/,
                 double /*fmin*/, double /*fmax*/, int max_w)
{
    auto a = analyzer(display);
    if (!a)
        return;
    wdsp::AnalyzerSetup s;
    s.fft_size = fft_size;
    s.samples = samples;
    s.window = window_type;
    s.kaiser_beta = kaiser_pi;
    s.overlap = overlap;
    s.clip_low = clip ? span_clip_low : 0;
    s.clip_high = clip ? span_clip_high : 0;
    s.pixels = pixels;
    s.ring_size = max_w;
    if (s.clip_low < 0 || s.clip_high < 0 || s.clip_low + s.clip_high >= fft_size)
        std::fprintf(stderr, "SetAnalyzer: display %d: clip of %d and %d bins does not fit fft %d, not clipped\n",
                     display, s.clip_low, s.clip_high, fft_size);
    if (!a->configure(s))
        std::fprintf(stderr, "SetAnalyzer: display %d cannot use fft %d, samples %d, pixels %d\n", display,
                     fft_size, samples, pixels);
}

// Bins are gathered into pixels by their index, so the picture does not
// depend on the rate; the call is accepted for the display's sake.
void SetDisplaySampleRate(int /*display*/, int /*rate*/) {}

void SetDisplayDetectorMode(int display, int /*pixout*/, int mode)
{
    if (auto a = analyzer(display))
        a->set_detector(mode);
}

void SetDisplayAverageMode(int display, int /*pixout*/, int mode)
{
    if (auto a = analyzer(display))
        a->set_averaging(mode);
}

void SetDisplayNumAverage(int display, int /*pixout*/, int num)
{
    if (auto a = analyzer(display))
        a->set_average_count(num);
}

void SetDisplayAvBackmult(int display, int /*pixout*/, double mult)
{
    if (auto a = analyzer(display))
        a->set_back_multiplier(mult);
}

void Spectrum0(int run, int display, int /*subspan*/, int /*lo*/, double *in)
{
    if (!run || in == nullptr)
        return;
    if (auto a = analyzer(display))
        a->feed(in);
}

void GetPixels(int display, int /*pixout*/, float *pixels, int *ready)
{
    auto a = analyzer(display);
    const bool fresh = a && pixels != nullptr && a->pixels(pixels);
    if (ready != nullptr)
        *ready = fresh ? 1 : 0;
}

}  // extern "C"
