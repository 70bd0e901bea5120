#include "mainwindow/spectrum_trace.h"

#include <QPainter>

#include <algorithm>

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
    return layers;
}

namespace {

QRgb blend_line(QRgb pixel, const std::array<uint8_t, 256> &channel)
{
    return qRgb(channel[size_t(qRed(pixel))], channel[size_t(qGreen(pixel))], channel[size_t(qBlue(pixel))]);
}

// Whether row y lies in a column's run (an empty run holds none).
bool in_run(int y, int top, int length) { return unsigned(y - top) < unsigned(length); }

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
    const bool incremental = !frame.restore_all && frame.column_top.size() == size_t(w);
    if (incremental) {
        // The frame shown differs from this one's fill only where its line
        // was and where a column's run moved: those pixels alone are set.
        const int *was_top = frame.column_top.data();
        const int *was_length = frame.column_length.data();
        auto put = [&](qsizetype at, int x, int y) {
            pixels[at] = in_run(y, tops[x], lengths[x]) ? filled[at] : plain[at];
        };
        for (const SpectrumPixel &p : frame.line_pixels)
            put(p.y * stride + p.x, p.x, p.y);
        if (base >= 0 && base < h)
            for (int x = 0; x < w; x++)
                put(base * stride + x, x, base);
        for (int x = 0; x < w; x++) {
            const int a0 = was_top[x], a1 = a0 + was_length[x];
            const int b0 = tops[x], b1 = b0 + lengths[x];
            if (a0 == b0 && a1 == b1)
                continue;
            // The rows in one run and not the other: between the two tops
            // and between the two bottoms (a whole run where one is empty).
            const bool none_was = a1 == a0, none_is = b1 == b0;
            const int spans[2][2] = {{none_was ? b0 : none_is ? a0 : std::min(a0, b0),
                                      none_was ? b1 : none_is ? a1 : std::max(a0, b0)},
                                     {none_was || none_is ? 0 : std::min(a1, b1),
                                      none_was || none_is ? 0 : std::max(a1, b1)}};
            for (const auto &span : spans)
                for (int y = span[0]; y < span[1]; y++)
                    put(y * stride + x, x, y);
        }
    } else {
        // One pass over the rows the last frame or this one drew on: each
        // pixel from the filled layer inside its column's run, else from the
        // background (a select the compiler vectorises). The rows outside
        // hold the background already.
        for (int y = std::max(changed.first, 0); y <= changed.last; y++) {
            QRgb *to = pixels + y * stride;
            const QRgb *under = filled + y * stride;
            const QRgb *over = plain + y * stride;
            for (int x = 0; x < w; x++) {
                // Both read, then masked: a select of loads in one or the
                // other branch would stay a branch per pixel.
                const QRgb inside = 0u - QRgb(unsigned(y - tops[x]) < unsigned(lengths[x]));
                to[x] = (under[x] & inside) | (over[x] & ~inside);
            }
        }
        frame.restore_all = false;
    }
    frame.column_top.swap(frame.next_top);
    frame.column_length.swap(frame.next_length);
    frame.line_pixels.clear();
    frame.dirty_first = first;
    frame.dirty_last = last;
    if (first > last)
        return changed;

    // The line's pixels, each blended once as the line's opacity would.
    spectrum_line_pixels(points, n + 2, w, h, frame.line_seen, frame.line_pixels);
    const std::array<uint8_t, 256> &channel = layers.line_channel;
    for (const SpectrumPixel &p : frame.line_pixels)
        pixels[p.y * stride + p.x] = blend_line(pixels[p.y * stride + p.x], channel);
    // The closing line along the base goes over the trace's line.
    if (base >= 0 && base < h)
        for (int x = 0; x < w; x++)
            pixels[base * stride + x] = blend_line(pixels[base * stride + x], channel);
    return changed;
}
