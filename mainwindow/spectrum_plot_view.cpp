/*
 * Does the arithmetic behind the plot without keeping state: each function works from its
 * arguments alone. spectrum_range turns the tuning into a span of frequencies and columns, and the
 * grid, the pixel frequencies and the peak search build on its result. spectrum_scale does the
 * same for levels, feeding spectrum_trace_y. Rows should pass through spectrum_floor_non_finite
 * before they are measured.
 */
#include "mainwindow/spectrum_plot_view.h"

#include "mainwindow/mode_table.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps in Hz, largest first: spectrum_grid stops at the first that gives enough lines.
const double grid_steps[] = {500000, 250000, 100000, 50000, 25000, 10000,
                             5000,   2500,   1000,   500,   250,   100};

// Column of a frequency; the caller has made sure it is visible.
int column_of(const SpectrumRange &range, double freq)
{
    return int((freq - range.min_freq) / range.hz_per_pixel);
}

// Both edges count as visible; a NaN frequency does not.
bool visible(const SpectrumRange &range, double freq)
{
    return range.min_freq <= freq && freq <= range.max_freq;
}

}  // namespace

SpectrumRange spectrum_range(const SpectrumTuning &t, int width, int num_pixels)
{
    SpectrumRange r;
    // At a rate of 192000, zoom 0.75 shows 48000 Hz. Pan 0.5 centres that window, while pan 1.0
    // shifts it by 144000 * 0.5 = 72000 Hz, flush with the upper end of the sampled band.
    r.x_range = t.sample_rate * (1.0 - t.zoom);
    r.pan_shift = (t.sample_rate - r.x_range) * (t.pan - 0.5);
    r.view_center_freq = t.center_frequency + r.pan_shift;
    r.min_freq = r.view_center_freq - r.x_range / 2.0;
    r.max_freq = r.min_freq + r.x_range;
    // hz_per_pixel is left unset here; users of the range test it for being above zero before
    // relying on it.
    if (width <= 0 || !(r.x_range > 0.0) || !std::isfinite(r.x_range))
        return r;
    r.hz_per_pixel = r.x_range / width;

    if (visible(r, t.center_frequency))
        r.center_x = column_of(r, t.center_frequency);

    if (visible(r, t.demod_frequency)) {
        const int last = (num_pixels > 0 ? num_pixels : width) - 1;
        // The marker lies over what is heard: demod + low .. demod + high,
        // at least 21 columns wide about the band's middle.
        const int half = std::max(10, int(t.filter_width / r.hz_per_pixel * 0.5));
        // floor, not truncation: a band middle just left of the view must give -1, not 0.
        const int p = int(std::floor((t.demod_frequency + t.filter_centre - r.min_freq) / r.hz_per_pixel));
        // A pass band wider than the view is cut at both edges.
        r.passband_start = std::max(0, p - half);
        // At 50 Hz per column a 2400 Hz filter has half = 24. With p = 510 the band is 486 to 534,
        // and the even difference makes the exclusive end 535: 49 columns with p in the middle.
        r.passband_end = std::min(last, p + half);
        if ((r.passband_end - r.passband_start) % 2 == 0)
            r.passband_end++;
        if (r.passband_end <= r.passband_start)  // past the end of a shorter pixel row
            r.passband_start = r.passband_end = -1;
    }
    return r;
}

double spectrum_pixel_frequency(const SpectrumRange &range, int x)
{
    return x * range.hz_per_pixel + range.min_freq;
}

// Rounds towards zero: 14100340 at a step of 100 gives 14100300. A step that is zero, negative or
// NaN leaves the frequency alone.
double spectrum_snap(double freq, double step)
{
    if (!(step > 0.0))
        return freq;
    return std::trunc(freq / step) * step;
}

double spectrum_tuning_step(int mode)
{
    switch (mode) {
    case MODE_CWL:
    case MODE_CWH:
        return 10.0;
    case MODE_FM:
        return 5000.0;
    case MODE_AM:
    case MODE_SAM:
        return 1000.0;
    case MODE_WFM:
        return 10000.0;
    default:
        return 100.0;
    }
}

SpectrumScale spectrum_scale(double top_db)
{
    SpectrumScale s;
    s.top_db = top_db;
    // The minimum of 10 dB keeps the divisions here and in spectrum_trace_y away from zero.
    s.span = std::max(10.0, top_db - kSpectrumFloorDb);
    s.divisions = s.span / 10.0;
    s.db_per_division = s.span / s.divisions;
    return s;
}

SpectrumGrid spectrum_grid(const SpectrumRange &range, double center_frequency, int width)
{
    SpectrumGrid g;
    if (width <= 0 || !(range.hz_per_pixel > 0.0))
        return g;
    for (double step : grid_steps) {
        const double pixels = std::round(step / range.hz_per_pixel);
        g.gridstep = step;
        // A step wider than the view becomes width + 1, which yields no lines and keeps the
        // conversion to int in range. For 960 columns at 50 Hz, 10000 Hz gives only 4 lines, so
        // 5000 Hz with 100 columns and 9 lines is chosen.
        g.grid_pixels = pixels < 1.0 ? 0 : pixels > width ? width + 1 : int(pixels);
        if (g.grid_pixels > 0 && width / g.grid_pixels >= 5)
            break;
    }
    // Even the largest step can round to zero columns in a very wide view, and the next line
    // divides by this.
    g.grid_pixels = std::max(1, g.grid_pixels);
    g.gridlines = width / g.grid_pixels;

    if (range.center_x >= 0) {
        // Places a line exactly on the centre: column 480 with a spacing of 100 starts the lines
        // at 80. A remainder of 0 moves to the next line, off the pane's left edge.
        g.origin_x = range.center_x > g.grid_pixels ? range.center_x % g.grid_pixels : range.center_x;
        if (g.origin_x == 0 && range.center_x > g.grid_pixels)
            g.origin_x = g.grid_pixels;
        g.origin_freq = center_frequency - (range.center_x - g.origin_x) * range.hz_per_pixel;
    } else {
        // The centre is out of view: keep the lines on the centre's raster,
        // starting at the first one inside the view.
        const double centre_column = (center_frequency - range.min_freq) / range.hz_per_pixel;
        // floor also handles a centre left of the view: column -130 with a spacing of 100 gives
        // 70.
        const double first = centre_column - std::floor(centre_column / g.grid_pixels) * g.grid_pixels;
        g.origin_x = std::clamp(int(std::round(first)), 0, g.grid_pixels - 1);
        g.origin_freq = range.min_freq + g.origin_x * range.hz_per_pixel;
    }
    return g;
}

void spectrum_floor_non_finite(float *row, int count)
{
    std::replace_if(row, row + std::max(count, 0), [](float v) { return !std::isfinite(v); },
                    float(kSpectrumFloorDb));
}

// The top of the scale is row 0 and lower levels lie further down: 20 dB below the top, with a
// span of 130 dB on 260 rows, is row 40. Levels above the top give negative rows.
int spectrum_trace_y(double level, const SpectrumScale &scale, int height)
{
    const double v = std::isfinite(level) ? std::max(kSpectrumTraceFloorDb, level) : kSpectrumTraceFloorDb;
    return int((scale.top_db - v) * height / scale.span);
}

// With a floor of -100 dB, -75 dB gives 25 * 256 / 100 = 64; 0 dB gives 256, which wraps to 0.
int spectrum_waterfall_index(double level, double floor_db)
{
    if (!std::isfinite(level) || level < floor_db)
        return 0;
    if (floor_db >= 0.0)
        return 255;  // a floor at 0 dB leaves no ramp: anything above it is at the top
    // The ramp wraps every 256 steps. For a finite value v >= 0 every step of
    // v - 256 * floor(v / 256) is exact, so it is fmod(v, 256) without the
    // library's general remainder loop.
    const double v = std::fabs((level - floor_db) * 256.0 / (0.0 - floor_db));
    return int(v - 256.0 * std::floor(v / 256.0));
}

// Runs from black through blue, cyan, green and yellow to red, then adds some blue. From 43 on,
// each divisor is one less than the ramp's number of entries, so its last entry reaches the end
// value.
QRgb spectrum_waterfall_colour(int i)
{
    i = std::clamp(i, 0, 255);
    if (i < 43)
        return qRgb(0, 0, 255 * i / 43);
    if (i < 87)
        return qRgb(0, 255 * (i - 43) / 43, 255);
    if (i < 120)
        return qRgb(0, 255, 255 - 255 * (i - 87) / 32);
    if (i < 154)
        return qRgb(255 * (i - 120) / 33, 255, 0);
    if (i < 217)
        return qRgb(255, 255 - 255 * (i - 154) / 62, 0);
    return qRgb(255, 0, 128 * (i - 217) / 38);
}

PeakInfo spectrum_peak(const float *row, int count, const SpectrumRange &range, double top_db,
                       const PixelPower &power)
{
    PeakInfo none{0, range.min_freq, kSpectrumFloorDb, kSpectrumFloorDb};
    const int start = range.passband_start;
    const int end = std::min(range.passband_end, count);
    if (start < 0 || start >= end)
        return none;
    PeakInfo peak = none;
    double best = -160.0;
    double sum = 0.0;
    for (int i = start; i < end; i++) {
        const double v = std::clamp(double(row[i]), kSpectrumFloorDb, top_db);
        // The strict comparison keeps the leftmost of equal peaks.
        if (v > best) {
            best = v;
            peak.peak_pixel = i;
            peak.peak_level = v;
            peak.peak_frequency = spectrum_pixel_frequency(range, i);
        }
        // Powers add linearly, not in dB: ten columns at -100 dB sum to -90 dB before scaling. The
        // sum is not divided by the column count.
        sum += std::pow(10.0, row[i] / 10.0);
    }
    const double scale = power.noise_bandwidth_bins > 0.0
                             ? power.bins_per_pixel / power.noise_bandwidth_bins
                             : power.bins_per_pixel;
    // Guards the logarithm against a sum of zero.
    peak.passband_average = sum * scale > 0.0 ? 10.0 * std::log10(sum * scale) : kSpectrumFloorDb;
    return peak;
}

SpectrumStatistics spectrum_statistics(const float *row, int count)
{
    SpectrumStatistics s;
    if (count <= 0)
        return s;
    double sum = 0.0;
    // Leaves out a tenth of the row at each end: of 1000 levels, 100 to 899 are read. Rows shorter
    // than ten are read whole.
    for (int i = count / 10; i < count - count / 10; i++) {
        s.minimum = std::min(s.minimum, double(row[i]));
        s.maximum = std::max(s.maximum, double(row[i]));
        sum += row[i];
    }
    s.mean = sum / count;
    return s;
}
