#include "mainwindow/spectrum_trace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QRgb blend_line(QRgb pixel, const std::array<uint8_t, 256> &channel)
{
    return qRgb(channel[size_t(qRed(pixel))], channel[size_t(qGreen(pixel))], channel[size_t(qBlue(pixel))]);
}

// `layer` with every pixel under the line.
QImage lined_layer(const QImage &layer, const std::array<uint8_t, 256> &channel)
{
    QImage lined(layer.size(), layer.format());
    const int w = layer.width();
    for (int y = 0; y < layer.height(); y++) {
        const auto *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(lined.scanLine(y));
        for (int x = 0; x < w; x++)
            to[x] = blend_line(from[x], channel);
    }
    return lined;
}

}  // namespace

SpectrumTraceLayers spectrum_trace_layers(const QImage &background, const QColor &fill, double opacity)
{
    SpectrumTraceLayers layers;
    layers.background = background;
    layers.filled = background.copy();
    QPainter fill_painter(&layers.filled);
    fill_painter.setOpacity(opacity);
    fill_painter.fillRect(layers.filled.rect(), fill);
    fill_painter.end();

    // The painter's own blend of the line over every channel value, so a
    // line pixel gets exactly what drawing it would have given.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int i = 0; i < 256; i++)
        ramp.setPixel(i, 0, qRgb(i, i, i));
    QPainter line_painter(&ramp);
    line_painter.setOpacity(opacity);
    line_painter.fillRect(ramp.rect(), Qt::white);
    line_painter.end();
    for (int i = 0; i < 256; i++)
        layers.line_channel[size_t(i)] = uint8_t(qRed(ramp.pixel(i, 0)));
    layers.lined = lined_layer(layers.background, layers.line_channel);
    layers.lined_filled = lined_layer(layers.filled, layers.line_channel);
    return layers;
}

namespace {

// A frame is restored in blocks of this many columns.
constexpr int kBlock = 32;
int block_count(int w) { return (w + kBlock - 1) / kBlock; }

// `count` pixels of row y composed anew: each from the filled layer inside
// its column's run, else from the background. Both read, then masked: a
// select of loads in one or the other branch would stay a branch per pixel.
void compose_pixels(QRgb *__restrict to, const QRgb *__restrict under, const QRgb *__restrict over,
                    const int *__restrict tops, const int *__restrict lengths, int y, int count)
{
    for (int x = 0; x < count; x++) {
        const QRgb inside = 0u - QRgb(unsigned(y - tops[x]) < unsigned(lengths[x]));
        to[x] = (under[x] & inside) | (over[x] & ~inside);
    }
}

// The rows each block's line pixels can lie on: a segment's rows and two
// more each way, over the blocks of its columns and two more each way (the
// walker sets a pixel at most a step beyond a segment's ends, for its square
// ends and where it closes a corner). Cheaper than gathering them from the
// pixels, and the restore needs only to hold them all.
void line_block_rows(const QPointF *points, int count, int w, int h, std::vector<int> &tops,
                     std::vector<int> &bottoms)
{
    constexpr int kMargin = 2;
    tops.assign(size_t(block_count(w)), h);
    bottoms.assign(size_t(block_count(w)), 0);
    for (int i = 1; i < count; i++) {
        const QPointF &p = points[i - 1], &q = points[i];
        const double x0 = std::min(p.x(), q.x()), x1 = std::max(p.x(), q.x());
        const double y0 = std::min(p.y(), q.y()), y1 = std::max(p.y(), q.y());
        // Off the image, or not a number.
        if (!(x1 >= -kMargin && x0 <= w + kMargin && y1 >= -kMargin && y0 <= h + kMargin))
            continue;
        // Whole pixels by truncation: the floor on the image, and at most a
        // row or column more off its top or left edge, which the clamps cut.
        auto pixel = [](double v, int size) { return int(std::clamp(v, -2.0 * kMargin, size + 2.0 * kMargin)); };
        const int top = std::clamp(pixel(y0, h) - kMargin, 0, h);
        const int bottom = std::clamp(pixel(y1, h) + kMargin + 1, 0, h);
        const int first = std::clamp(pixel(x0, w) - kMargin, 0, w - 1) / kBlock;
        const int last = std::clamp(pixel(x1, w) + kMargin, 0, w - 1) / kBlock;
        for (int b = first; b <= last; b++) {
            tops[size_t(b)] = std::min(tops[size_t(b)], top);
            bottoms[size_t(b)] = std::max(bottoms[size_t(b)], bottom);
        }
    }
}

// Each column's run under the levels, from its point to `base`, spanning to
// the next level's column (one at least). Every column reaches the base, so
// the levels that share a column fill one run of rows in it.
void column_runs(const QPointF *points, int n, int base, int w, int h, std::vector<int> &tops,
                 std::vector<int> &lengths)
{
    tops.assign(size_t(w), h);
    lengths.assign(size_t(w), 0);  // the run's bottom until the pass below
    for (int i = 0; i < n; i++) {
        const int x0 = std::clamp(int(points[i + 1].x()), 0, w);
        const int x1 = std::clamp(std::max(x0 + 1, int(points[i + 2].x())), 0, w);
        const int y = int(points[i + 1].y());
        const int top = std::clamp(std::min(y, base), 0, h);
        const int bottom = std::clamp(std::max(y, base), 0, h);
        if (top >= bottom)
            continue;
        for (int x = x0; x < x1; x++) {
            tops[size_t(x)] = std::min(tops[size_t(x)], top);
            lengths[size_t(x)] = std::max(lengths[size_t(x)], bottom);
        }
    }
    // A run as its first row and its length (an empty one starts at 0), so
    // one unsigned compare tells whether a row is in it.
    for (int x = 0; x < w; x++) {
        const int length = lengths[size_t(x)] - tops[size_t(x)];
        lengths[size_t(x)] = std::max(length, 0);
        if (length <= 0)
            tops[size_t(x)] = 0;
    }
}

}  // namespace

SpectrumTraceRows spectrum_compose_trace(const SpectrumTraceLayers &layers, const QPointF *points, int n,
                                         int base, SpectrumTraceFrame &frame)
{
    const QImage &background = layers.background;
    const int w = background.width();
    const int h = background.height();
    QImage &out = frame.image;
    if (out.size() != background.size() || out.format() != background.format()) {
        out = QImage(background.size(), background.format());
        frame.touch_all();
    }
    if (frame.background_key != background.cacheKey()) {
        frame.background_key = background.cacheKey();
        frame.touch_all();
    }
    if (w <= 0 || h <= 0)
        return {};

    // The rows this frame draws on: the points' span, which holds the base.
    int first = h, last = -1;
    for (int i = 0; i < n + 2; i++) {
        first = std::min(first, int(points[i].y()));
        last = std::max(last, int(points[i].y()));
    }
    first = std::max(first, 0);
    last = std::min(last, h - 1);
    const SpectrumTraceRows changed{std::min(first, std::max(frame.dirty_first, 0)),
                                    std::max(last, std::min(frame.dirty_last, h - 1))};

    column_runs(points, n, base, w, h, frame.next_top, frame.next_length);
    const int *tops = frame.next_top.data();
    const int *lengths = frame.next_length.data();

    const qsizetype stride = out.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto *pixels = reinterpret_cast<QRgb *>(out.bits());
    const auto *filled = reinterpret_cast<const QRgb *>(layers.filled.constBits());
    const auto *plain = reinterpret_cast<const QRgb *>(background.constBits());
    // Rows [y0, y1) of block b composed anew.
    auto compose = [&](int y0, int y1, int b) {
        const int x0 = b * kBlock;
        const int count = std::min(kBlock, w - x0);
        for (int y = y0; y < y1; y++) {
            const qsizetype at = y * stride + x0;
            // A whole block as a count the compiler knows, so it sets the
            // pixels a vector at a time.
            if (count == kBlock)
                compose_pixels(pixels + at, filled + at, plain + at, tops + x0, lengths + x0, y, kBlock);
            else
                compose_pixels(pixels + at, filled + at, plain + at, tops + x0, lengths + x0, y, count);
        }
    };
    const int blocks = block_count(w);
    const bool incremental = !frame.restore_all && frame.column_top.size() == size_t(w) &&
                             frame.line_block_top.size() == size_t(blocks);
    if (incremental) {
        // The frame shown differs from this one's fill only where its line
        // was and where a column's run moved. Those rows are composed anew a
        // block of columns at a time, row by row: every pixel of a row in a
        // block shares its cache lines, where a walk down each column alone
        // would load a line of each layer for every pixel. A pixel that did
        // not change gets the value it holds.
        const int *was_top = frame.column_top.data();
        const int *was_length = frame.column_length.data();
        for (int b = 0; b < blocks; b++) {
            const int x0 = b * kBlock, x1 = std::min(w, x0 + kBlock);
            int lo = frame.line_block_top[size_t(b)], hi = frame.line_block_bottom[size_t(b)];
            for (int x = x0; x < x1; x++) {
                const int a0 = was_top[x], a1 = a0 + was_length[x];
                const int b0 = tops[x], b1 = b0 + lengths[x];
                if (a0 == b0 && a1 == b1)
                    continue;
                // The rows in one run and not the other lie between the two
                // tops and the two bottoms (the whole run where one is empty).
                const bool none_was = a1 == a0, none_is = b1 == b0;
                lo = std::min(lo, none_was ? b0 : none_is ? a0 : std::min(a0, b0));
                hi = std::max(hi, none_was ? b1 : none_is ? a1 : std::max(a1, b1));
            }
            compose(lo, hi, b);
        }
        if (base >= 0 && base < h)
            for (int b = 0; b < blocks; b++)
                compose(base, base + 1, b);
    } else {
        // One pass over the rows the last frame or this one drew on. The
        // rows outside hold the background already.
        for (int b = 0; b < blocks; b++)
            compose(std::max(changed.first, 0), changed.last + 1, b);
        frame.restore_all = false;
    }
    frame.column_top.swap(frame.next_top);
    frame.column_length.swap(frame.next_length);
    frame.line_pixels.clear();
    line_block_rows(points, n + 2, w, h, frame.line_block_top, frame.line_block_bottom);
    frame.dirty_first = first;
    frame.dirty_last = last;
    if (first > last)
        return changed;

    spectrum_line_pixels(points, n + 2, w, h, frame.line_seen, frame.line_pixels);
    // The line's pixels, each as the line's opacity makes the layer under
    // it. Plain pointers: a pixel's store may alias the list, which would be
    // loaded again for every pixel.
    const auto *lined = reinterpret_cast<const QRgb *>(layers.lined.constBits());
    const auto *lined_filled = reinterpret_cast<const QRgb *>(layers.lined_filled.constBits());
    const SpectrumPixel *const line_end = frame.line_pixels.data() + frame.line_pixels.size();
    for (const SpectrumPixel *p = frame.line_pixels.data(); p < line_end; p++) {
        const qsizetype at = p->y * stride + p->x;
        const bool inside = unsigned(p->y - tops[p->x]) < unsigned(lengths[p->x]);
        pixels[at] = inside ? lined_filled[at] : lined[at];
    }
    const std::array<uint8_t, 256> &channel = layers.line_channel;
    // The closing line along the base goes over the trace's line.
    if (base >= 0 && base < h)
        for (int x = 0; x < w; x++)
            pixels[base * stride + x] = blend_line(pixels[base * stride + x], channel);
    return changed;
}
