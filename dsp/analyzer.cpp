/*
 * Keeps the settings of a display analyzer in an AnalyzerBlock and passes them to the WDSP engine.
 * The block's display number identifies the analyzer in each engine call, so analyzer_create has
 * to come before the calls that configure it. analyzer_geometry only works out overlap and
 * clipping in the block; nothing reaches the engine until analyzer_send. analyzer_reconfig, in
 * contrast, changes detector and averaging in the block and the engine together. The noise
 * bandwidth at the end is computed from the window's shape alone.
 */
#include "dsp/analyzer.h"

#include "core/settings.h"
#include "wdsp/wdsp.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include <liquid/liquid.h>

// Indexed by code, like the two lists below; the set-up form lists the same names in the same
// order.
const char *const analyzer_window_names[7] = {"Rectangular", "Harris-4", "Hann", "Flat-top",
                                              "Hamm",        "Kaiser",   "Harris-7"};
const char *const analyzer_detector_names[4] = {"Peak", "Rosenfell", "Avg", "Sample"};
const char *const analyzer_average_names[5] = {"Peak", "None", "Recursive", "Time", "Log"};

AnalyzerBlock analyzer_defaults(int display, int in_size, int in_rate, int fps)
{
    AnalyzerBlock block;
    block.display = display;
    block.fps = fps;
    block.display_sample_rate = in_rate;
    block.fft = in_size;
    block.samples = in_size;
    // Only a starting value: analyzer_geometry replaces it with the display's width.
    block.pixels = in_size;
    return block;
}

void analyzer_geometry(AnalyzerBlock &block, int width_px, double pan, double zoom, int window,
                       bool transmit)
{
    block.wintype = window;
    block.pixels = width_px;
    // Adds the smaller of two sample counts to one FFT length. With keep_time 0.5, a rate of
    // 48000, an FFT of 4096 and 10 frames a second, these are 24000 and 20480, so max_w is 24576.
    block.max_w = block.fft + int(std::min(block.keep_time * block.display_sample_rate,
                                           block.keep_time * block.fft * block.fps));
    if (block.fps > 0) {
        // Samples from one frame to the next, rounded up for transmit and down for receive. At
        // 48000 and 7 frames a second that is 6858 or 6857, so an FFT of 8192 overlaps by 1334 or
        // 1335.
        const int step = transmit ? int(std::ceil(double(block.display_sample_rate) / block.fps))
                                  : block.display_sample_rate / block.fps;
        // The engine makes a frame only when the display took the last one,
        // so the overlap only bounds how close frames may come: never with a
        // gap, which would make the display's tick and the radio's blocks
        // beat (a tick that finds no new frame, then one frame lost).
        block.ovlp = std::max(0, block.fft - step);
    } else {
        // Without a frame rate there is no step to work out, and dividing by it would fail.
        block.ovlp = 0;
    }
    // Here zoom is the share of bins to cut away, and pan divides the cut between the two ends.
    // With 4096 bins, zoom 0.5 and pan 0.25, 2048 bins go: 512 at the low end and 1536 at the high
    // end.
    if (zoom > 0.0) {
        block.clip = 1;
        if (transmit) {
            const double bins = block.fft * zoom;
            block.span_clip_l = int(std::floor(bins * pan));
            block.span_clip_h = int(bins - block.span_clip_l);
            qDebug("pan: %4.2f zoom: %4.2f bins:%d bins_to_clip:%0.f", pan, zoom, block.fft, bins);
        } else {
            const int bins = int(block.fft * zoom);
            block.span_clip_l = std::floor(bins * pan);
            block.span_clip_h = bins - block.span_clip_l;
            if (debug_trace)
                qDebug("pan: %0.4f zoom: %0.4f bins:%d bins_to_clip:%d", pan, zoom, block.fft,
                       bins);
        }
    } else {
        // Clears the clips as well, so that those of an earlier zoom do not stay in the block.
        block.clip = 0;
        block.span_clip_l = 0.0;
        block.span_clip_h = 0.0;
    }
}

int analyzer_create(const AnalyzerBlock &block)
{
    int status = 0;
    XCreateAnalyzer(block.display, &status, block.max_fft_size, block.max_lo, block.max_stitches,
                    nullptr);
    qDebug("XCreateAnalyzer id=%d max_fft_size=%d max_stitches=%d status=%d", block.display,
           block.max_fft_size, block.max_stitches, status);
    return status;
}

void analyzer_destroy(const AnalyzerBlock &block)
{
    DestroyAnalyzer(block.display);
    qDebug("DestroyAnalyzer id=%d", block.display);
}

void analyzer_send(AnalyzerBlock &block, bool transmit)
{
    int lo_flags[1] = {0};
    // The record holds the span clips as doubles; the engine takes whole bins.
    SetAnalyzer(block.display, block.pixout, block.fft_count, block.input_type, lo_flags,
                block.fft, block.samples, block.wintype, block.kaiser_pi, block.ovlp, block.clip,
                int(block.span_clip_l), int(block.span_clip_h), block.pixels, block.stitches, block.calset,
                block.fmin, block.fmax, block.max_w);
    if (!transmit)
        qDebug("SetAnalyzer: setDisplaySampleRate: %d", block.display_sample_rate);
    // The rate goes in a call of its own because SetAnalyzer has no argument for it.
    SetDisplaySampleRate(block.display, block.display_sample_rate);
    // Transmit logs only under debug_trace, whereas receive needs just debug_enabled.
    if (transmit ? debug_trace : debug_enabled) {
        qDebug("SetAnalyzer(%d) pixout:%d fft:%d samples:%d wintype:%d ovlp:%d clp:%d pixels:%d "
               "max_w:%d",
               block.display, block.pixout, block.fft, block.samples, block.wintype, block.ovlp, 0,
               block.pixels, block.max_w);
        if (transmit)
            qDebug("SetAnalyzer(%d) clip:%d span_clip_l:%d span_clip_h:%d", block.display,
                   block.clip, int(block.span_clip_l), int(block.span_clip_h));
        else
            qDebug("SetAnalyzer(%d) clip:%d span_clip_l:%0.2f span_clip_h:%0.2f", block.display,
                   block.clip, block.span_clip_l, block.span_clip_h);
    }
}

void analyzer_reconfig(AnalyzerBlock &block, int detector, int average, int num, int mult)
{
    block.detector_mode = detector;
    block.average_mode = average;
    block.average_num = num;
    block.average_mult = mult;
    SetDisplayDetectorMode(block.display, 0, detector);
    SetDisplayAverageMode(block.display, 0, average);
    SetDisplayNumAverage(block.display, 0, num);
    SetDisplayAvBackmult(block.display, 0, double(mult));
}

namespace {

// The windows as the engine builds them.
double window_at(int window, unsigned i, unsigned n, double kaiser_beta)
{
    // Any code without a case, the rectangular window among them, weighs every sample 1.0.
    switch (window) {
    case ANALYZER_WINDOW_HARRIS4: return liquid_blackmanharris(i, n);
    case ANALYZER_WINDOW_HANN: return liquid_hann(i, n);
    case ANALYZER_WINDOW_FLAT_TOP: return liquid_flattop(i, n);
    case ANALYZER_WINDOW_HAMM: return liquid_hamming(i, n);
    case ANALYZER_WINDOW_KAISER: return liquid_kaiser(i, n, static_cast<float>(kaiser_beta));
    case ANALYZER_WINDOW_HARRIS7: return liquid_blackmanharris7(i, n);
    default: return 1.0;
    }
}

}  // namespace

// Gives the width in bins, n times the sum of squares over the square of the sum. A rectangular
// window gives n * n / (n * n) = 1, a long Hann window about 1.5.
double analyzer_noise_bandwidth(int window, int fft_size, double kaiser_beta)
{
    // Also keeps negative sizes from the unsigned cast below, where -1 would become a huge loop
    // count.
    if (fft_size < 2)
        return 1.0;
    const auto n = static_cast<unsigned>(fft_size);
    double sum = 0.0;
    double squares = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        const double w = window_at(window, i, n, kaiser_beta);
        sum += w;
        squares += w * w;
    }
    // The test prevents a division by zero when the weights add up to nothing.
    return sum > 0.0 ? fft_size * squares / (sum * sum) : 1.0;
}
