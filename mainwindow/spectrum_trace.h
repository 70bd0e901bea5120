// One panadapter trace frame composed from layers made once per background:
// copying prepared pixels costs far less than letting the painter blend the
// fill and the line over the background every frame (it hands each large
// blend to helper threads, waking them several times a frame).
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>

struct SpectrumTraceLayers {
    QImage background;  // the grid, scale and markers
    QImage filled;      // the background under the trace's fill colour
    // What the line's colour at its opacity makes of each channel value.
    std::array<uint8_t, 256> line_channel{};
};

// Makes the layers for `background`: the fill colour and the white line
// drawn at `opacity`.
SpectrumTraceLayers spectrum_trace_layers(const QImage &background, const QColor &fill, double opacity);

// Composes into `out` (the background's size and format) the trace through
// `points` (n + 2 of them: the start at the base, the n levels at whole
// pixels, the end at the base): the background, under each level a column
// from its point to `base` as the fill leaves it, the line through the
// points and back along the base. `mask` is scratch for the line's pixels.
void spectrum_compose_trace(const SpectrumTraceLayers &layers, const QPointF *points, int n, int base,
                            QImage &mask, QImage &out);
