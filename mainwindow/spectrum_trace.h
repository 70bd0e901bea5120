// One panadapter trace frame composed from layers made once per background:
// copying prepared pixels costs far less than letting the painter blend the
// fill and the line over the background every frame (it hands each large
// blend to helper threads, waking them several times a frame).
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include "mainwindow/spectrum_trace_line.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

struct SpectrumTraceLayers {
    QImage background;  // the grid, scale and markers
    QImage filled;      // the background under the trace's fill colour
    // The line's colour at its opacity over the background and over the
    // filled layer: a line pixel is copied from one, not blended.
    QImage lined, lined_filled;
    // What the line's colour at its opacity makes of each channel value.
    std::array<uint8_t, 256> line_channel{};
};

// Makes the layers for `background`: the fill colour and the white line
// drawn at `opacity`.
SpectrumTraceLayers spectrum_trace_layers(const QImage &background, const QColor &fill, double opacity);

// A composed frame, and which of its rows differ from the background, so
// the next frame restores only those.
struct SpectrumTraceFrame {
    QImage image;
    std::vector<uint8_t> line_seen;  // scratch for the line's pixels
    // Each column's filled rows as its first row and how many (none: 0, 0),
    // for the frame shown and the one being composed.
    std::vector<int> column_top, column_length;
    std::vector<int> next_top, next_length;
    // Where the frame shown has its line's pixels, the base line left out,
    // and the rows they span in each block of columns: the next frame puts
    // back what lies under them.
    std::vector<SpectrumPixel> line_pixels;
    std::vector<int> line_block_top, line_block_bottom;
    int dirty_first = 0;
    int dirty_last = std::numeric_limits<int>::max();
    bool restore_all = true;  // the next frame composes every row anew
    qint64 background_key = 0;  // the background the frame was composed on

    // Something else drew on the image: the next frame restores all of it.
    void touch_all()
    {
        dirty_first = 0;
        dirty_last = std::numeric_limits<int>::max();
        restore_all = true;
    }
};

// Rows [first, last] of a frame that changed from the frame before.
struct SpectrumTraceRows {
    int first = 0;
    int last = -1;
};

// Composes into `frame` (the background's size and format) the trace
// through `points` (n + 2 of them: the start at the base, the n levels at
// whole pixels, the end at the base): the background, under each level a
// column from its point to `base` as the fill leaves it, the line through
// the points and back along the base.
SpectrumTraceRows spectrum_compose_trace(const SpectrumTraceLayers &layers, const QPointF *points, int n,
                                         int base, SpectrumTraceFrame &frame);
