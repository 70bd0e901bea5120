// The panadapter trace's line: the pixels the raster painter sets for a
// polyline drawn with a one-pixel pen (square ends, no anti-aliasing), found
// by the painter's own stepping rule (fixed point with 6 fraction bits, a
// segment's last row or column left to the next one, a pixel left out or put
// in where two segments meet, the ends cut to the image with a pixel to
// spare), so the trace looks exactly as the painter drew it, without the
// painter's set-up for every segment and call for every pixel.
#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

struct SpectrumPixel {
    // Left unset when made without coordinates: the walker grows its list
    // ahead of the pixels it writes, and zeroing that room would cost as
    // much as the writing.
    SpectrumPixel() {}
    SpectrumPixel(int x, int y) : x(x), y(y) {}
    int x, y;
};

// Appends to `pixels` every pixel of the polyline through `points` (count
// of them) on a w x h image, each pixel once; `seen` is scratch the size of
// the image, left clear.
void spectrum_line_pixels(const QPointF *points, int count, int w, int h, std::vector<uint8_t> &seen,
                          std::vector<SpectrumPixel> &pixels);
