#include "mainwindow/spectrum_trace.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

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
    if (frame.mask.size() != background.size()) {
        frame.mask = QImage(background.size(), QImage::Format_ARGB32_Premultiplied);
        frame.mask.fill(0);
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

    const qsizetype stride = out.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto *pixels = reinterpret_cast<QRgb *>(out.bits());
    const auto *filled = reinterpret_cast<const QRgb *>(layers.filled.constBits());
    const auto *plain = reinterpret_cast<const QRgb *>(background.constBits());
    const int restore_first = std::max(frame.dirty_first, 0);
    const int restore_last = std::min(frame.dirty_last, h - 1);
    if (restore_first <= restore_last)
        std::memcpy(pixels + restore_first * stride, plain + restore_first * stride,
                    size_t(restore_last - restore_first + 1) * size_t(stride) * sizeof(QRgb));
    frame.dirty_first = first;
    frame.dirty_last = last;
    if (first > last)
        return changed;

    // Each level's column spans to the next level's column (one at least),
    // from its point to the base.
    for (int i = 0; i < n; i++) {
        const int x0 = std::clamp(int(points[i + 1].x()), 0, w);
        const int x1 = std::clamp(std::max(x0 + 1, int(points[i + 2].x())), 0, w);
        const int y = int(points[i + 1].y());
        const int top = std::clamp(std::min(y, base), 0, h);
        const int bottom = std::clamp(std::max(y, base), 0, h);
        const size_t bytes = size_t(x1 - x0) * sizeof(QRgb);
        for (int row = top; row < bottom && bytes > 0; row++)
            std::memcpy(pixels + row * stride + x0, filled + row * stride + x0, bytes);
    }

    // The line's pixels, drawn opaque (which the painter does in place) on
    // the clear mask, then blended as the line's opacity would; the mask is
    // left clear again for the next frame.
    QPainter painter(&frame.mask);
    painter.setPen(Qt::white);
    painter.drawPolyline(points, n + 2);
    painter.end();
    auto *line = reinterpret_cast<QRgb *>(frame.mask.bits());
    const qsizetype mask_stride = frame.mask.bytesPerLine() / qsizetype(sizeof(QRgb));
    const std::array<uint8_t, 256> &channel = layers.line_channel;
    constexpr int kRun = 8;  // most of a row is not on the line: skip it a run at a time
    for (int y = first; y <= last; y++) {
        QRgb *from = line + y * mask_stride;
        QRgb *to = pixels + y * stride;
        for (int x0 = 0; x0 < w; x0 += kRun) {
            const int x1 = std::min(x0 + kRun, w);
            QRgb any = 0;
            for (int x = x0; x < x1; x++)
                any |= from[x];
            if (any == 0)
                continue;
            for (int x = x0; x < x1; x++) {
                if (from[x] != 0)
                    to[x] = blend_line(to[x], channel);
                from[x] = 0;
            }
        }
    }
    // The closing line along the base goes over the trace's line.
    if (base >= 0 && base < h)
        for (int x = 0; x < w; x++)
            pixels[base * stride + x] = blend_line(pixels[base * stride + x], channel);
    return changed;
}
