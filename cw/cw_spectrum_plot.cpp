/*
 * Draws the spectrum in stages that keep repainting cheap. resizeEvent makes the pixmaps,
 * DrawBackground derives the pixel geometry and paints the grid, UpdateSpectrum lays a trace over
 * a copy of that grid and adds a waterfall row, and paintEvent only copies the finished pixmaps.
 * The setters just store values, so a new tone, width or scale needs a DrawBackground call before
 * the grid and markers follow. Start and Stop decide whether UpdateSpectrum does anything.
 */
#include "cw/cw_spectrum_plot.h"

#include "core/settings.h"
#include "cw/cw_decoder.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Black, blue, cyan, green, yellow, red, pink: each stretch an integer ramp.
QColor palette_colour(int i)
{
    // The divisors make each ramp meet the next: index 86 gives 255 * 43 / 43, full cyan, and 119
    // gives 255 - 255 * 32 / 32, pure green. Changing a limit means changing its divisor too.
    if (i < 43)
        return QColor(0, 0, 255 * i / 43);
    if (i < 87)
        return QColor(0, 255 * (i - 43) / 43, 255);
    if (i < 120)
        return QColor(0, 255, 255 - 255 * (i - 87) / 32);
    if (i < 154)
        return QColor(255 * (i - 120) / 33, 255, 0);
    if (i < 217)
        return QColor(255, 255 - 255 * (i - 154) / 62, 0);
    return QColor(255, 0, 128 * (i - 217) / 38);
}

QPen pen(const QColor &colour, Qt::PenStyle style, Qt::PenCapStyle cap)
{
    return QPen(QBrush(colour), 1, style, cap, Qt::BevelJoin);
}

}  // namespace

CwSpectrumPlot::CwSpectrumPlot(QWidget *parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setMouseTracking(true);
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = palette_colour(i);
}

CwSpectrumPlot::~CwSpectrumPlot() = default;

void CwSpectrumPlot::SetNumBins(int bins)
{
    num_bins = std::clamp(bins, 1, kCwBins);  // never past the decoder's magnitudes
}

void CwSpectrumPlot::SetScale(double f_min, double f_max, double l_min, double l_max)
{
    freq_min = f_min;
    freq_max = f_max;
    level_min = l_min;
    level_max = l_max;
}

int CwSpectrumPlot::WaterfallIndex(float value, double level_max)
{
    if (level_max == 0.0 || !std::isfinite(value))
        return 0;
    // Levels above level_max wrap round the palette instead of sticking at its end: with level_max
    // 10, a value of 5 gives 128 and 12.5 gives 320, so 64. Negative values count by their size.
    return int(std::fmod(std::fabs(value * 256.0f / float(level_max)), 256.0f));
}

void CwSpectrumPlot::resizeEvent(QResizeEvent *)
{
    const QSize size = this->size();
    if (!size.isValid())
        return;
    // New pixmaps are made only for a changed size; the waterfall's history is blanked on every
    // valid resize.
    if (size != widget_size) {
        widget_size = size;
        const int top = size.height() * split_percent / 100;
        background = QPixmap(size.width(), top);
        background.fill(Qt::black);
        trace_pixmap = QPixmap(size.width(), top);
        trace_pixmap.fill(Qt::black);
        waterfall = QPixmap(size.width(), (100 - split_percent) * size.height() / 100);
    }
    waterfall.fill(Qt::black);
    DrawBackground();
}

void CwSpectrumPlot::DrawBackground()
{
    if (background.isNull())
        return;
    const int W = background.width();
    const int H = background.height();
    freq_span = freq_max - freq_min;
    freq_label_step = freq_span / 10;
    hz_per_pixel = W > 0 ? freq_span / W : 1.0;
    level_span = level_max - level_min;
    // Limited before the conversion, as a double beyond the int range has no defined int value.
    const auto column = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
    tone_x = hz_per_pixel != 0.0 ? column(tone_hz / hz_per_pixel) : 0;
    // With 3000 Hz over 600 columns a pixel is 5 Hz: a 700 Hz tone falls on column 140, and a 1000
    // Hz width reaches 100 columns either side, 40 to 240. The least reach is 10 columns, so a
    // narrow band stays visible.
    const int half = std::max(hz_per_pixel != 0.0 ? column(width_hz / hz_per_pixel * 0.5) : 0, 10);
    band_left = tone_x - half;
    band_right = tone_x + half;
    if (band_left < 0)
        band_left = 0;
    else if (band_right > W - 1)
        band_right = W - 1;
    // An odd width gives the band a middle column. In the example 240 becomes 241, the centre is
    // 40 + 201 / 2 = 140, right on the tone, and the right edge is drawn at 240.
    if ((band_right - band_left) % 2 == 0)
        band_right += 1;

    QPainter p(&background);
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, Qt::black);
    fill.setColorAt(1, Qt::darkBlue);
    p.setBrush(fill);
    p.drawRect(0, 0, W - 1, H - 1);
    QFont font("Arial", 8);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setOpacity(1.0);
    plot_rect = QRect(0, 0, width(), height());

    p.setPen(pen(Qt::gray, Qt::DotLine, Qt::RoundCap));
    for (int k = 1; k <= 10; ++k) {
        const int y = plot_rect.top() + k * H / 11;
        p.drawLine(plot_rect.left() + 1, y, plot_rect.right() - 1, y);
    }
    p.setPen(pen(Qt::yellow, Qt::SolidLine, Qt::RoundCap));
    // The labels are fixed, 9 at the top line down to 0 at the tenth, whatever SetScale was given.
    for (int k = 1; k <= 10; ++k)
        p.drawText(plot_rect.left() + 2, plot_rect.top() + k * H / 11 - 2, QString::number(10 - k));
    p.setPen(pen(Qt::gray, Qt::DotLine, Qt::RoundCap));
    for (int k = 1; k <= 9; ++k) {
        const int x = plot_rect.left() + k * W / 10;
        p.drawLine(x, plot_rect.top() + 1, x, plot_rect.top() + 10 * H / 11);
    }

    p.setPen(pen(Qt::white, Qt::SolidLine, Qt::RoundCap));
    const int b = plot_rect.top() + H - 4;
    scale_rect = QRect();
    scale_rect.setLeft(plot_rect.left());
    scale_rect.setBottom(b + 2);
    scale_rect.setRight(plot_rect.right() - 1);
    // This top makes the strip exactly H / 11 high, the grid's lowest band. UpdateSpectrum
    // subtracts that height, so with H 220 and levels 0 to 10 a unit is 20 pixels and level 9
    // meets the line labelled 9.
    scale_rect.setTop(b - H / 11 + 3);
    QLinearGradient strip(scale_rect.x(), scale_rect.y(), scale_rect.width(), scale_rect.height());
    strip.setColorAt(0, Qt::black);
    strip.setColorAt(1, Qt::darkGray);
    p.setBrush(strip);
    p.drawRect(scale_rect.x(), scale_rect.y(), scale_rect.width(), scale_rect.height());
    for (int i = 1; i <= 9; ++i) {
        const QString label = QString::number(int(i * freq_label_step + freq_min));
        p.drawText(plot_rect.left() + i * W / 10 - 3 * int(label.size()), plot_rect.top() + H - 2,
                   label);
    }
    for (int j = 1; j <= 99; ++j) {
        const int x = plot_rect.left() + j * W / 100;
        p.drawLine(x, scale_rect.top(), x, scale_rect.top() + (j % 2 ? 3 : 5));
    }

    const int band_bottom = H - scale_rect.height() - 2;
    if (width_hz > 0) {
        p.setOpacity(0.4);
        p.fillRect(band_left, 1, band_right - band_left, band_bottom - 1, Qt::gray);
        p.setPen(pen(Qt::cyan, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(band_left, 1, band_left, band_bottom);
        p.drawLine(band_right - 1, 1, band_right - 1, band_bottom);
        p.setPen(pen(Qt::cyan, Qt::DotLine, Qt::SquareCap));
        const int centre = band_left + (band_right - band_left) / 2;
        p.drawLine(centre, 1, centre, band_bottom);
    }
    if (tone_x > 0) {
        p.setOpacity(0.9);
        p.setPen(pen(Qt::red, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(tone_x, 1, tone_x, band_bottom);
    }
    p.end();
    // While stopped, no refresh would bring the new grid to the screen, so it is shown here; while
    // running, the next UpdateSpectrum copies it.
    if (!running) {
        trace_pixmap = background.copy();
        update();
    }
}

void CwSpectrumPlot::UpdateSpectrum()
{
    if (!running || trace_pixmap.isNull())
        return;
    const int w = std::min(trace_pixmap.width(), kCwPlotMaxWidth);
    const double r = double(num_bins) / std::max(w, 1);
    for (int x = 0; x < w; ++x) {
        // Each column takes the bin at its left edge: 16 bins over 320 columns give 0.05 bins a
        // column, so column 100 shows bin 5. Bins are loaded one by one, so nothing ties a trace
        // to a single frame.
        const int bin = std::min(int(x * r), kCwBins - 1);
        trace[size_t(x)] = float(cw_spectrum[bin].load(std::memory_order_relaxed));
    }

    // Scrolling must come before the painter opens, as Qt cannot scroll a pixmap being painted on.
    // It leaves row 0 as it was, and the loop then overwrites it.
    waterfall.scroll(0, 1, waterfall.rect());
    {
        QPainter p(&waterfall);
        for (int x = 0; x < std::min(w, waterfall.width()); ++x) {
            p.setPen(colours[size_t(WaterfallIndex(trace[size_t(x)], level_max))]);
            p.drawPoint(x, 0);
        }
    }

    const double ppy =
        level_span != 0.0 ? (trace_pixmap.height() - scale_rect.height()) / level_span : 0.0;
    if (debug_trace)
        qDebug("ppx: %6.4f ppy: %6.4f num_pixels: %d", r, ppy, waterfall.width());
    trace_pixmap = background.copy(0, 0, trace_pixmap.width(), trace_pixmap.height());

    const int bottom = background.height() - scale_rect.height() - 1;
    // The two bottom corners close the outline into a fillable shape, which is why points holds
    // two entries more than the widest trace.
    points[0] = QPoint(0, bottom);
    for (int x = 0; x < w; ++x) {
        const double level = trace[size_t(x)];
        // A level that is not finite drops to the bottom line; a level above level_max gives a
        // negative y, which the painter clips.
        const double y = std::isfinite(level) ? std::clamp((level_max - level) * ppy, -1e6, 1e6) : bottom;
        points[size_t(x) + 1] = QPoint(x, int(y));
    }
    points[size_t(w) + 1] = QPoint(background.width(), bottom);
    QPainter p(&trace_pixmap);
    p.setPen(Qt::white);
    p.setBrush(QBrush(Qt::blue, Qt::SolidPattern));
    p.setOpacity(0.5);
    p.drawPolygon(points.data(), w + 2, Qt::OddEvenFill);
    p.end();
    update();
}

void CwSpectrumPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, trace_pixmap);
    // Uses the size the pixmaps were made for, so the waterfall starts right where the trace ends.
    p.drawPixmap(0, widget_size.height() * split_percent / 100, waterfall);
}
