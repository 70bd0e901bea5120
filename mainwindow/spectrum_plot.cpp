/*
 * Holds two finished pictures, a trace pane composed over a cached grid and a waterfall, and
 * paintEvent copies them to the widget. The tuning setters only store values; DrawBackground maps
 * them into view, redraws grid, ruler and markers and rebuilds the trace layers, so a new
 * frequency, pan, zoom or filter shows only after that call. UpdateSpectrum pulls one row of
 * levels, measures it, adds a waterfall line, draws the trace and requests a repaint. The mouse
 * handlers turn columns into frequencies through the same view. A resize must come first, since it
 * allocates the pictures.
 */
#include "mainwindow/spectrum_plot.h"

#include "core/settings.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The do/while makes each macro a single statement, so it can stand in the unbraced if/else of
// TuneToColumn. The arguments are evaluated only when the flag is set.
#define SPECTRUM_DEBUG(...) do { if (debug_enabled) qDebug(__VA_ARGS__); } while (0)
#define SPECTRUM_TRACE(...) do { if (debug_trace) qDebug(__VA_ARGS__); } while (0)

namespace {

// These indices equal Qt's GlobalColor numbers, which lets TableColour use one index for both the
// settings table and its fallback.
constexpr int kBlack = 2;
constexpr int kDarkGray = 4;
constexpr int kCyan = 10;
constexpr int kDarkBlue = 15;

// Bottom of the grid lines and markers: above the ruler and its margin.
int marker_bottom(int h) { return h - kSpectrumRulerHeight - 2; }

const char *yes_no(bool value) { return value ? "true" : "false"; }

QPen pen(const QColor &colour, int width, Qt::PenStyle style)
{
    return QPen(QBrush(colour), width, style);
}

// Used for the prepared fill layers and for the polyline alike, so the grid shows through either
// form of the trace.
constexpr double kTraceOpacity = 0.7;

// QRect's bottom is top + height - 1: a pane of 100 rows reports top 0, bottom 99 and height 100.
// All four pointers are written unconditionally, so none may be null.
void rect_geometry(const QRect &r, int *top, int *bottom, int *width, int *height)
{
    *top = r.top();
    *bottom = r.bottom();
    *width = r.width();
    *height = r.height();
}

}  // namespace

SpectrumPlot::SpectrumPlot(QWidget *parent)
    : QFrame(parent),
      display_pixels(kSpectrumMinPixelCapacity),
      trace_points(kSpectrumMinPixelCapacity + 2)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    // Moves have to arrive with no button held, or the hover readout would work only during a
    // drag.
    setMouseTracking(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, true);  // paintEvent covers every pixel: nothing is painted beneath it
    setAttribute(Qt::WA_NoSystemBackground, true);
    for (int i = 0; i < 256; i++)
        waterfall_palette[i] = QColor(spectrum_waterfall_colour(i)).rgb();
    // Provisional areas: resizeEvent sets tuning_area, and drawing the ruler sets ruler_rect.
    ruler_rect = geometry();
    tuning_area = geometry();
}

SpectrumPlot::~SpectrumPlot() = default;

QSize SpectrumPlot::sizeHint() const { return {180, 180}; }
QSize SpectrumPlot::minimumSizeHint() const { return {50, 50}; }

void SpectrumPlot::setPixelSource(SpectrumPixelSource source) { pixel_source = std::move(source); }

void SpectrumPlot::Start() { running = true; }
// A stopped radio shows no signal: the trace pane goes back to its grid and
// the waterfall to black, so the last frame does not stand as if live.
void SpectrumPlot::Stop()
{
    // Cleared before DrawBackground runs, because that copies the bare grid into the trace pane
    // only when not running.
    running = false;
    peak_info = PeakInfo{};
    stats_pending = true;
    waterfall_pixmap.fill(Qt::black);
    waterfall_top = 0;
    DrawBackground();
    update();
}
void SpectrumPlot::setSampleRate(double rate) { tuning.sample_rate = rate; }
// Lasts only until the next running UpdateSpectrum, which replaces it with the trace pane's width.
void SpectrumPlot::setNumPixels(int pixels) { num_pixels = pixels; }

void SpectrumPlot::setPanZoom(double pan, double zoom)
{
    tuning.pan = pan;
    tuning.zoom = zoom;
}

// A width alone places the band symmetrically about the demod frequency, so a centre left by an
// earlier setPassband is dropped.
void SpectrumPlot::setFilterWidth(double width)
{
    tuning.filter_width = width;
    tuning.filter_centre = 0.0;
}

// Edges of 300 and 2700 Hz become a width of 2400 and a centre 1500 Hz above the demod frequency.
void SpectrumPlot::setPassband(double low_hz, double high_hz)
{
    tuning.filter_width = high_hz - low_hz;
    tuning.filter_centre = (low_hz + high_hz) / 2.0;
}

void SpectrumPlot::setPixelPower(const PixelPower &power) { pixel_power = power; }

// The next frame's row is measured afresh, as the old statistics belong to another frequency. The
// view is not remapped here: until DrawBackground runs, columns still translate with the previous
// range.
void SpectrumPlot::setFrequencies(double centre, double demod)
{
    tuning.center_frequency = centre;
    tuning.demod_frequency = demod;
    stats_pending = true;
    stats = SpectrumStatistics{};
}

void SpectrumPlot::setInvertSpectrum(bool invert)
{
    invert_spectrum = invert;
    SPECTRUM_TRACE("setInvertSpectrum: %s", yes_no(invert));
}

// The value counts tens of dB below zero, so 3 puts the top of the scale at -30 dB. Lines and
// labels are part of the background, hence the redraw.
void SpectrumPlot::setSpectrumRange(int value)
{
    scale = spectrum_scale(-10.0 * value);
    SPECTRUM_TRACE("setSpectrumRange: %d", value);
    DrawBackground();
}

void SpectrumPlot::setWaterfallLevel(int level)
{
    waterfall_level = level;
    SPECTRUM_TRACE("setWaterfallLevel: %d", level);
}

void SpectrumPlot::setTxDisplay(int tx) { show_rx = (tx == 0); }

// A block outside the receiver table must not index it, so it asks for the step of mode -1
// instead.
double SpectrumPlot::TuningStep(int rx_block) const
{
    if (rx_block < 0 || rx_block >= kNumReceivers)
        return spectrum_tuning_step(-1);
    return spectrum_tuning_step(sdr_settings.Rx[rx_block].RxMode);
}

// A table entry holding no valid colour falls back to Qt's global colour of the same number.
QColor SpectrumPlot::TableColour(int index) const
{
    const QColor &colour = sdr_settings.ColorTable[index];
    return colour.isValid() ? colour : QColor(Qt::GlobalColor(index));
}

void SpectrumPlot::GetPeakInfo(PeakInfo *info) const
{
    if (info)
        *info = peak_info;
}

void SpectrumPlot::GetSpectrumGeometry(int *top, int *bottom, int *width, int *height) const
{
    rect_geometry(trace_frame.image.rect(), top, bottom, width, height);
}

void SpectrumPlot::GetWaterfallGeometry(int *top, int *bottom, int *width, int *height) const
{
    rect_geometry(waterfall_pixmap.rect(), top, bottom, width, height);
}

// Without a background there is no width to map onto, and view keeps its last mapping.
void SpectrumPlot::ComputeFrequencyRange()
{
    if (background_image.isNull())
        return;
    view = spectrum_range(tuning, background_image.width(), num_pixels);
    SPECTRUM_TRACE("zoom:%0.3f pan:%0.3f pan_shift:%0.5f x_range:%0.5f vfo_freq:%0.5f min_freq:%0.5f",
                   tuning.zoom, tuning.pan, view.pan_shift, view.x_range / 1e6,
                   tuning.center_frequency / 1e6, view.min_freq / 1e6);
    if (view.center_x >= 0)
        SPECTRUM_TRACE("Spectrum: center_freq:%0.5f offset:%0.5f center_x:%d total:%d",
                       tuning.center_frequency / 1e6, (tuning.center_frequency - view.min_freq) / 1e6,
                       view.center_x, background_image.width());
    if (view.passband_start >= 0)
        SPECTRUM_TRACE("Spectrum: demod_freq:%0.5f offset:%0.5f pixel:%d fil_pixels:%d",
                       tuning.demod_frequency / 1e6, (tuning.demod_frequency - view.min_freq) / 1e6,
                       int((tuning.demod_frequency - view.min_freq) / view.hz_per_pixel),
                       view.passband_end - view.passband_start);
}

// The order matters: the range is computed first because grid and markers are placed from it, and
// the markers go on last to lie over the grid. On the way it refreshes grid_lines and ruler_rect,
// which the mouse and wheel handlers read.
void SpectrumPlot::DrawBackground()
{
    if (background_image.isNull())
        return;
    ComputeFrequencyRange();
    const int w = background_image.width();
    const int h = background_image.height();
    QPainter painter(&background_image);
    painter.setFont(QFont("Arial", 8, 600));
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, TableColour(kBlack));
    fill.setColorAt(1, TableColour(kDarkBlue));
    painter.setBrush(fill);
    // A one-pixel outline reaches one pixel beyond the given size, so w - 1 by h - 1 covers the
    // whole image.
    painter.drawRect(0, 0, w - 1, h - 1);
    spectrum_rect = QRect(0, 0, width(), height());

    DrawScale(painter, h);
    DrawFrequencyGrid(painter, w, h);
    DrawMarkers(painter, h);
    // Painting has to be finished before the layers are built from this image.
    painter.end();

    trace_layers = spectrum_trace_layers(background_image, TableColour(kDarkGray), kTraceOpacity);

    // While running, the next UpdateSpectrum brings the new background in under the trace. When
    // stopped no such frame comes, so the bare grid is copied here.
    if (!running) {
        trace_frame.image = background_image.copy();
        trace_frame.touch_all();
        update();
    }
}

// Lines count down from the top, labels up from the floor. With 13 divisions on 260 rows, label 2
// has its baseline at 11 * 260 / 13 - 4 = 216, four rows above the line at 220.
void SpectrumPlot::DrawScale(QPainter &painter, int h)
{
    painter.setPen(pen(Qt::gray, 1, Qt::DotLine));
    for (int i = 1; i < scale.divisions - 1; i++) {
        const int y = int(i * h / scale.divisions);
        painter.drawLine(1, y, spectrum_rect.right() - 1, y);
    }
    painter.setPen(Qt::yellow);
    for (int i = 1; i < scale.divisions; i++) {
        const QString label = QString::asprintf("%0.1f", kSpectrumFloorDb + i * scale.db_per_division);
        const int y = int((scale.divisions - i) * h / scale.divisions - 4);
        painter.drawText(2, y, label);
        SPECTRUM_TRACE("label (%s) point (x,y) = (%d,%d)", qPrintable(label), 2, y);
    }
}

void SpectrumPlot::DrawFrequencyGrid(QPainter &painter, int w, int h)
{
    // Kept in a member because wheelEvent moves the centre by this grid's step.
    grid_lines = spectrum_grid(view, tuning.center_frequency, w);
    const SpectrumGrid &g = grid_lines;
    SPECTRUM_TRACE("gridstep %0.1f Hz results in %d gridlines", g.gridstep, g.gridlines);
    SPECTRUM_TRACE("Min frequency: %-.4f pixel: %d", g.origin_freq / 1e6, g.origin_x);
    SPECTRUM_TRACE("Cen frequency: %-.4f pixel: %d", view.view_center_freq / 1e6, view.center_x);
    SPECTRUM_TRACE("Max frequency: %-.4f", view.max_freq / 1e6);

    painter.setPen(pen(Qt::gray, 1, Qt::DotLine));
    for (int k = 0; k < g.gridlines; k++) {
        const int x = g.origin_x + k * g.grid_pixels;
        painter.drawLine(x, 1, x, marker_bottom(h));
    }

    const int y0 = h - 4;
    // The ruler takes rows h - 21 to h - 2. mousePressEvent tests the same rectangle, so moving
    // the ruler also moves where a centre drag can start.
    ruler_rect.setCoords(0, y0 - 17, spectrum_rect.right() - 1, y0 + 2);
    SPECTRUM_TRACE("Ruler rectangle: (left %d right %d top %d bottom %d)", ruler_rect.left(),
                   ruler_rect.right(), ruler_rect.top(), ruler_rect.bottom());
    QLinearGradient fill(ruler_rect.x(), ruler_rect.y(), ruler_rect.width(), ruler_rect.height());
    fill.setColorAt(0, TableColour(kBlack));
    fill.setColorAt(1, TableColour(kDarkGray));
    painter.setBrush(fill);
    painter.setPen(Qt::white);
    painter.drawRect(ruler_rect);

    for (int k = 0; k < g.gridlines; k++) {
        // Computed from the line's actual column, so the label fits where the line is drawn even
        // though grid_pixels was rounded.
        const double freq = g.origin_freq + k * g.grid_pixels * view.hz_per_pixel;
        const QString label = QString::asprintf("%0.3f", std::round(1e4 * freq) / 1e4 / 1e6);
        // Centres the label on its line at about six pixels a character: "14.100" starts 18 pixels
        // to the left. A label that would be cut off at either end is left out, while its line
        // stays.
        const int x = g.origin_x + k * g.grid_pixels + ruler_rect.x() - 3 * int(label.size());
        if (x >= 0 && x + 6 * label.size() < ruler_rect.right()) {
            painter.drawText(x, y0, label);
            SPECTRUM_TRACE("label (%s) point (x,y) = (%d,%d)", qPrintable(label), x, y0);
        }
    }
    // With no grid lines there are no ticks, so the loop never divides by zero.
    const int ticks = 10 * g.gridlines;
    for (int i = 0; i < ticks; i++) {
        const int x = (i * w) / ticks;
        painter.drawLine(x, ruler_rect.top(), x, ruler_rect.top() + (i % 2 == 0 ? 5 : 3));
    }
}

void SpectrumPlot::DrawMarkers(QPainter &painter, int h)
{
    const int bottom = marker_bottom(h);
    if (tuning.filter_width > 0 && view.passband_start >= 0) {
        const int start = view.passband_start;
        const int end = view.passband_end;
        painter.setOpacity(0.4);
        painter.fillRect(start, 1, end - start, h - 22, Qt::gray);
        painter.setPen(pen(TableColour(kCyan), 1, Qt::SolidLine));
        painter.drawLine(start, 1, start, bottom);
        // passband_end is one past the band, which puts its last column at end - 1.
        painter.drawLine(end - 1, 1, end - 1, bottom);
        // The dotted line marks the demod frequency itself, which is not the middle of the band
        // when filter_centre is not zero.
        painter.setPen(pen(TableColour(kCyan), 1, Qt::DotLine));
        const int tuned = int((tuning.demod_frequency - view.min_freq) / view.hz_per_pixel);
        painter.drawLine(tuned, 1, tuned, bottom);
    }
    if (view.center_x > 0) {
        painter.setOpacity(0.9);
        painter.setPen(pen(Qt::red, 1, Qt::SolidLine));
        painter.drawLine(view.center_x, 1, view.center_x, bottom);
    }
    painter.setOpacity(1.0);
}

// Mirrors the row while reading: of 1000 levels, index 0 then gives level 999. Trace and waterfall
// both read through here, so they flip together and the stored row keeps the source's order.
float SpectrumPlot::LevelAt(int i, int n) const
{
    return display_pixels[size_t(invert_spectrum ? n - 1 - i : i)];
}

void SpectrumPlot::UpdateSpectrum()
{
    if (!running || trace_frame.image.isNull() || !pixel_source)
        return;
    num_pixels = trace_frame.image.width();
    const int capacity = int(display_pixels.size());
    // The count is cut to the buffer's size because the loops that follow index the row by it.
    const int n = std::min(pixel_source(show_rx, display_pixels.data(), capacity), capacity);
    // An empty answer leaves both pictures, the peak and the hover countdown as they were.
    if (n <= 0)
        return;
    // Has to precede the measurements: a single NaN would spread through the sums behind the
    // statistics and the pass band level.
    spectrum_floor_non_finite(display_pixels.data(), n);

    if (stats_pending) {
        stats = spectrum_statistics(display_pixels.data(), n);
        stats_pending = false;
        SPECTRUM_TRACE("Min: %5.4f Max: %5.4f Avg: %5.4f Level: %5.4f", stats.minimum, stats.maximum,
                       stats.mean, waterfall_level);
    }
    peak_info = spectrum_peak(display_pixels.data(), n, view, scale.top_db, pixel_power);
    ScrollWaterfall(n);
    // Only what changed is painted again: the rows the trace moved through
    // and the waterfall.
    const SpectrumTraceRows rows = DrawTrace(n);
    if (rows.first <= rows.last)
        update(0, rows.first, width(), rows.last - rows.first + 1);
    // The same split formula as in resizeEvent and paintEvent; the three must agree on where the
    // waterfall begins.
    const int waterfall_y = height() * kSpectrumSplitPercent / 100;
    update(0, waterfall_y, width(), height() - waterfall_y);
}

void SpectrumPlot::ScrollWaterfall(int n)
{
    const int ww = waterfall_pixmap.width();
    const int wh = waterfall_pixmap.height();
    if (waterfall_pixmap.isNull() || ww <= 0 || wh <= 0)
        return;
    // Each level fills the columns up to the next one, so a row shorter
    // than the width still paints the whole line.
    auto *out = reinterpret_cast<QRgb *>(waterfall_line.scanLine(0));
    // Three levels over ten columns fill columns 0-2, 3-5 and 6-9. With more levels than columns,
    // the last level falling on a column wins. The 64-bit products keep i * ww from overflowing.
    for (int i = 0; i < n; i++) {
        const QRgb colour =
            waterfall_palette[spectrum_waterfall_index(LevelAt(i, n), waterfall_level)];
        const int from = int(qint64(i) * ww / n);
        const int to = std::max(from + 1, int(qint64(i + 1) * ww / n));
        std::fill(out + std::min(from, ww), out + std::min(to, ww), colour);
    }
    // Steps the ring back one line onto the oldest one. Adding wh first keeps the result from
    // going negative: with 80 lines, 0 becomes 79, then 78.
    waterfall_top = (waterfall_top + wh - 1) % wh;
    QPainter painter(&waterfall_pixmap);
    painter.drawImage(0, waterfall_top, waterfall_line);
}

SpectrumTraceRows SpectrumPlot::DrawTrace(int n)
{
    QImage &image = trace_frame.image;
    const int w = image.width();
    const int h = image.height();
    const int base = marker_bottom(h);
    for (int i = 0; i < n; i++)
        trace_points[size_t(i + 1)] = QPointF(int(qint64(i) * w / n), spectrum_trace_y(LevelAt(i, n), scale, h));
    // The two corners on the base line close the area under the trace. The levels therefore sit in
    // entries 1 to n, and the buffer needs n + 2 entries.
    trace_points[0] = QPointF(0, base);
    trace_points[size_t(n + 1)] = QPointF(w, base);
    SpectrumTraceRows rows{0, h - 1};
    if (fill_trace) {
        // The area under the trace as one column per level: the raster
        // engine fills a polygon of a thousand jagged edges many times slower.
        rows = spectrum_compose_trace(trace_layers, trace_points.data(), n, base, trace_frame);
    } else {
        QPainter painter(&image);
        painter.drawImage(0, 0, background_image);
        painter.setOpacity(kTraceOpacity);
        painter.setPen(Qt::white);
        painter.drawPolyline(trace_points.data() + 1, n);
        trace_frame.touch_all();
    }
    // The label is painted into the frame itself and its line runs down the pane, beyond the rows
    // the trace moved through, so every row is reported as changed.
    if (hover_visible) {
        QPainter painter(&image);
        DrawHoverLabel(painter);
        trace_frame.touch_all();  // the next frame clears the label where it was
        rows = {0, h - 1};
    }
    return rows;
}

void SpectrumPlot::DrawHoverLabel(QPainter &painter)
{
    painter.setPen(TableColour(kBlack));
    painter.setBrush(TableColour(kBlack));
    painter.drawRect(hover_rect);
    painter.setPen(TableColour(kCyan));
    painter.drawText(hover_rect.x() + 5, hover_rect.y() + hover_rect.height() / 2 + 5,
                     QString::asprintf("%0.5f %d", hover_frequency / 1e6, hover_x));
    QPen line(QBrush(TableColour(kCyan)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(line);
    painter.drawLine(hover_line);
    // Counts drawn frames, not time: a hover move sets 40, and after the fortieth drawing the
    // label is dropped unless the mouse has moved again.
    if (--hover_frames <= 0) {
        hover_frames = 0;
        hover_visible = false;
    }
}

void SpectrumPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Each pane under a clip of its own rectangle: a frame's update region
    // holds two (the trace's rows and the waterfall), and under a clip of
    // more than one rectangle the painter copies an image through its
    // general span path, handed to its helper threads, not row by row.
    painter.setClipRect(trace_frame.image.rect());
    painter.drawImage(0, 0, trace_frame.image);
    // The ring from its newest line down, then the older lines from its start.
    const int y = height() * kSpectrumSplitPercent / 100;
    const int w = waterfall_pixmap.width();
    const int h = waterfall_pixmap.height();
    // Whole pixmaps under a clip: the painter copies them row by row, where
    // a part of one would go through its slower general path.
    painter.setClipRect(0, y, w, h - waterfall_top);
    // Shifted up so that row waterfall_top lands on y. With 80 lines and waterfall_top at 78, rows
    // 78 and 79 appear at y and y + 1, and the second copy puts rows 0 to 77 from y + 2 down.
    painter.drawPixmap(0, y - waterfall_top, waterfall_pixmap);
    if (waterfall_top > 0) {
        painter.setClipRect(0, y + h - waterfall_top, w, waterfall_top);
        painter.drawPixmap(0, y + h - waterfall_top, waterfall_pixmap);
    }
    // The two panes round down; a height they leave a row of goes black
    // there instead of showing the frame's background.
    if (y + h < height()) {
        // These rows lie outside both clips. At a height of 101 and a 60 percent split, the panes
        // take 60 and 40 rows and leave one.
        painter.setClipping(false);
        painter.fillRect(0, y + h, width(), height() - y - h, Qt::black);
    }
}

void SpectrumPlot::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    if (!size.isValid())
        return;
    // An unchanged size keeps its buffers, though the waterfall is still cleared and the
    // background redrawn below.
    if (size != widget_size) {
        widget_size = size;
        const int w = size.width();
        const int top = size.height() * kSpectrumSplitPercent / 100;
        const int bottom = size.height() * (100 - kSpectrumSplitPercent) / 100;
        background_image = QImage(w, top, QImage::Format_RGB32);
        trace_frame.image = QImage(w, top, QImage::Format_RGB32);
        waterfall_pixmap = QPixmap(w, bottom);
        waterfall_line = QImage(std::max(w, 1), 1, QImage::Format_RGB32);
        background_image.fill(Qt::black);
        trace_frame.image.fill(Qt::black);
        tuning_area = QRect(0, 0, w, top);
        // A source may deliver more levels than the pane has columns, so a narrow widget still
        // keeps the minimum capacity.
        const size_t capacity = size_t(std::max(kSpectrumMinPixelCapacity, w));
        display_pixels.assign(capacity, kSpectrumFloorDb);
        trace_points.resize(capacity + 2);
    }
    waterfall_pixmap.fill(Qt::black);
    waterfall_top = 0;
    DrawBackground();
}

// Snapping can leave the view even from a column inside it: with the view starting at 14000050 Hz
// and a step of 100, column 0 becomes 14000000 and resync is true. Dragging past the widget's edge
// does the same. The new frequency is stored at once, before the owner answers.
void SpectrumPlot::TuneToColumn(int x, bool pressed)
{
    tuning_step = TuningStep(0);
    const double f = spectrum_snap(spectrum_pixel_frequency(view, x), tuning_step);
    tuning.demod_frequency = f;
    const bool resync = f < view.min_freq || f > view.max_freq;
    if (pressed)
        SPECTRUM_TRACE("MousePressEvent: DemodFrequencyChanged to: %9.5f, resync=%s", f, yes_no(resync));
    else
        SPECTRUM_DEBUG("MouseMoveEvent: DemodFrequencyChanged to: %9.5f, resync=%s", f, yes_no(resync));
    emit DemodFrequencyChanged(f, resync);
}

void SpectrumPlot::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    SPECTRUM_TRACE("MousePressEvent: (%d, %d)", pos.x(), pos.y());
    const bool left = event->buttons() & Qt::LeftButton;
    ruler_drag = demod_drag = false;
    // Before the view is mapped a column names no frequency.
    if (!left || !(view.hz_per_pixel > 0.0))
        return;
    // The ruler lies inside tuning_area, so it is tested first; otherwise a press on it would tune
    // the demodulator.
    if (ruler_rect.contains(pos)) {
        ruler_drag = true;
        drag_x = pos.x();
    } else if (tuning_area.contains(pos)) {
        demod_drag = true;
        TuneToColumn(pos.x(), true);
    }
}

// The drag flags outlive the release. The next press, or the next move without the left button,
// clears them.
void SpectrumPlot::mouseReleaseEvent(QMouseEvent *) {}

void SpectrumPlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool left = event->buttons() & Qt::LeftButton;
    if (ruler_drag && left) {
        // Dragging left raises the centre, so the picture follows the pointer: three columns at a
        // step of 100 add 300 Hz. dx covers only the move since the last event, and the stored
        // centre is not changed here, so successive moves add up only as the owner returns each
        // centre through setFrequencies.
        const int dx = drag_x - pos.x();
        drag_x = pos.x();
        tuning_step = TuningStep(0);
        const double c = spectrum_snap(tuning.center_frequency + dx * tuning_step, tuning_step);
        SPECTRUM_DEBUG("MouseMoveEvent: CenterFrequencyChanged to: %9.5f", c);
        emit CenterFrequencyChanged(c);
        return;
    }
    if (demod_drag && left) {
        TuneToColumn(pos.x(), false);
        return;
    }
    ruler_drag = demod_drag = false;
    const int ruler_top = trace_frame.image.height() - kSpectrumRulerHeight;
    // Over the ruler or below it no new readout starts; an earlier one runs out its frames.
    if (pos.y() < 0 || pos.y() >= ruler_top)
        return;
    hover_rect = QRect(pos.x(), pos.y() - 20, 100, 20);
    hover_x = pos.x();
    hover_frequency = spectrum_snap(spectrum_pixel_frequency(view, pos.x()), TuningStep(0));
    hover_line = QLine(pos.x(), 1, pos.x(), ruler_top - 2);
    // Only state is set here. The label appears when UpdateSpectrum next draws a trace.
    hover_visible = true;
    hover_frames = 40;
    SPECTRUM_TRACE("Freq: %9.5f pixel(%d)", hover_frequency / 1e6, pos.x());
}

void SpectrumPlot::wheelEvent(QWheelEvent *event)
{
    tuning_step = TuningStep(0);
    const int direction = event->angleDelta().y() > 0 ? 1 : -1;
    // Snapping after the step brings an odd frequency back onto the raster: 14100050 Hz, one step
    // of 100 up, gives 14100100.
    tuning.demod_frequency = spectrum_snap(tuning.demod_frequency + direction * tuning_step, tuning_step);
    const bool resync = tuning.demod_frequency < view.min_freq || tuning.demod_frequency > view.max_freq;
    SPECTRUM_DEBUG("WheelEvent: DemodFrequencyChanged to: %9.5f, resync=%s", tuning.demod_frequency,
                   yes_no(resync));
    if (resync) {
        SPECTRUM_TRACE("new demod frequency is %9.5f", tuning.demod_frequency);
        // The centre moves by one grid step towards the side where the demod frequency left the
        // view.
        const double shift = tuning.demod_frequency < view.min_freq ? -grid_lines.gridstep
                                                                    : grid_lines.gridstep;
        tuning.center_frequency += shift;
        SPECTRUM_TRACE("Changing center frequency to %9.5f", tuning.center_frequency);
        emit CenterFrequencyChanged(tuning.center_frequency);
        SPECTRUM_TRACE("Changing demod frequency to %9.5f", tuning.demod_frequency);
    }
    // Sent after any centre change, and with resync false even when the frequency left the view,
    // since the centre has then already been moved.
    emit DemodFrequencyChanged(tuning.demod_frequency, false);
}
