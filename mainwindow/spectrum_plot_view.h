// The panadapter's arithmetic, free of widgets: which frequencies the view
// shows, where the pass band and the grid lie, how a level becomes a trace
// point or a waterfall colour, and the pass-band peak of a pixel row.
#pragma once

#include <QRgb>

constexpr int kSpectrumSplitPercent = 60;  // share of the height given to the trace
constexpr int kSpectrumRulerHeight = 20;
constexpr double kSpectrumFloorDb = -150.0;
constexpr double kSpectrumTraceFloorDb = -140.0;
// The analyzer rows the panadapter holds without growing its buffers.
constexpr int kSpectrumMinPixelCapacity = 8192;

// The pass-band peak of the last frame; the S-meters read it.
struct PeakInfo {
    int peak_pixel = 0;
    double peak_frequency = 0.0;
    double peak_level = 0.0;
    double passband_average = 0.0;
};

// What the owner has told the panadapter about the tuning.
struct SpectrumTuning {
    double sample_rate = 0.0;
    double zoom = 0.0;  // 0..1, share of the span cut away
    double pan = 0.5;   // 0..1, 0.5 centred
    double center_frequency = 0.0;
    double demod_frequency = 0.0;
    double filter_width = 0.0;
    double filter_centre = 0.0;  // the pass band's middle above the demod frequency
};

// The visible range over a background of `width` columns. With no width or
// no span there is nothing to map: hz_per_pixel is 0 and both markers -1.
struct SpectrumRange {
    double x_range = 0.0;
    double hz_per_pixel = 0.0;
    double pan_shift = 0.0;
    double view_center_freq = 0.0;
    double min_freq = 0.0;
    double max_freq = 0.0;
    int center_x = -1;
    int passband_start = -1;
    int passband_end = -1;
};

SpectrumRange spectrum_range(const SpectrumTuning &tuning, int width, int num_pixels);

// The frequency under column x, and a frequency cut toward zero to a whole
// number of tuning steps.
double spectrum_pixel_frequency(const SpectrumRange &range, int x);
double spectrum_snap(double freq, double step);

// The mouse tuning step of a receive mode: CW 10 Hz, FM 5 kHz, AM and SAM
// 1 kHz, WFM 10 kHz, anything else 100 Hz.
double spectrum_tuning_step(int mode);

// The dB scale from the level at the top down to -150 dB, at least one
// division deep so no drawing divides by zero.
struct SpectrumScale {
    double top_db = 0.0;
    double span = 150.0;
    double divisions = 15.0;
    double db_per_division = 10.0;
};
SpectrumScale spectrum_scale(double top_db);

// The frequency grid: step, spacing in pixels, number of lines, the column of
// the first line and its frequency. No lines when nothing can be mapped.
struct SpectrumGrid {
    double gridstep = 100.0;
    int grid_pixels = 0;
    int gridlines = 0;
    int origin_x = 0;
    double origin_freq = 0.0;
};
SpectrumGrid spectrum_grid(const SpectrumRange &range, double center_frequency, int width);

// The analyzer's row as the panadapter takes it: a level that is not a
// number or infinite becomes the floor, so the trace, the waterfall and the
// meters' pass-band reading show it as no signal.
void spectrum_floor_non_finite(float *row, int count);

// Row of the trace point for a level, over a pane `height` pixels high.
int spectrum_trace_y(double level, const SpectrumScale &scale, int height);

// Waterfall palette index 0..255 of a level over the floor: the floor to
// 0 dB spread over the palette, levels above 0 dB wrapping to its start.
int spectrum_waterfall_index(double level, double floor_db);
QRgb spectrum_waterfall_colour(int index);

// How the analyzer's pixel levels add up to the power in a band: each pixel
// holds the mean of `bins_per_pixel` bins, and a tone's power spreads over
// `noise_bandwidth_bins` of them.
struct PixelPower {
    double bins_per_pixel = 1.0;
    double noise_bandwidth_bins = 1.0;
};

// The pass-band peak over columns start..end-1 of a row of `count` levels;
// columns outside the row are not read. The average is the power in the
// pass band: the pixels' powers summed, then corrected for the bins behind
// each pixel and the window's noise bandwidth, so a lone tone reads its own
// level and noise its power in the band.
PeakInfo spectrum_peak(const float *row, int count, const SpectrumRange &range, double top_db,
                       const PixelPower &power = {});

// Minimum, maximum and mean of the middle four fifths of a row (for the log).
struct SpectrumStatistics {
    double minimum = 0.0;
    double maximum = kSpectrumFloorDb;
    double mean = kSpectrumFloorDb;
};
SpectrumStatistics spectrum_statistics(const float *row, int count);
