#include "mainwindow/smeter_needle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfWidth = 1.0;  // the needle is two pixels wide
// A pixel reaches at most this far from its centre in any direction.
constexpr double kPixelReach = 0.7072;

// The share of a unit pixel inside a half-plane whose edge lies `inside`
// from the pixel's centre (negative: the centre is outside), for an edge
// normal whose larger and smaller absolute components are a and b.
double half_plane_cover(double inside, double a, double b)
{
    const double s = inside + (a + b) / 2;  // from the pixel's farthest corner
    if (s <= 0.0)
        return 0.0;
    if (s >= a + b)
        return 1.0;
    if (b < 1e-9)
        return s / a;
    if (s < b)
        return s * s / (2 * a * b);
    if (s <= a)
        return (s - b / 2) / a;
    const double r = a + b - s;
    return 1.0 - r * r / (2 * a * b);
}

}  // namespace

SMeterNeedleSprite smeter_needle_sprite(QPointF pivot, QPointF tip, QSize face, const QColor &colour)
{
    const double dx = tip.x() - pivot.x();
    const double dy = tip.y() - pivot.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || face.isEmpty())
        return {};
    const double ux = dx / length, uy = dy / length;  // along the needle
    const double nx = -uy, ny = ux;                    // across it
    const double a = std::max(std::abs(nx), std::abs(ny));
    const double b = std::min(std::abs(nx), std::abs(ny));

    // The box of the needle's corners, a pixel wider, on the face.
    const double reach = kHalfWidth + 1.0;
    const int left = std::max(0, int(std::floor(std::min(pivot.x(), tip.x()) - reach)));
    const int right = std::min(face.width() - 1, int(std::ceil(std::max(pivot.x(), tip.x()) + reach)));
    const int top = std::max(0, int(std::floor(std::min(pivot.y(), tip.y()) - reach)));
    const int bottom = std::min(face.height() - 1, int(std::ceil(std::max(pivot.y(), tip.y()) + reach)));
    if (left > right || top > bottom)
        return {};

    SMeterNeedleSprite sprite;
    sprite.origin = QPoint(left, top);
    sprite.image = QImage(right - left + 1, bottom - top + 1, QImage::Format_ARGB32_Premultiplied);
    sprite.image.fill(0);
    const QRgb rgb = colour.rgb();
    const double band = kHalfWidth + kPixelReach;
    for (int y = top; y <= bottom; y++) {
        const double cy = y + 0.5 - pivot.y();
        // The columns of this row within reach of the needle's centre line:
        // |across| = |cx * nx + cy * ny| <= band.
        int x0 = left, x1 = right;
        if (std::abs(nx) > 1e-9) {
            const double c0 = (-band - cy * ny) / nx, c1 = (band - cy * ny) / nx;
            x0 = std::max(left, int(std::floor(pivot.x() + std::min(c0, c1) - 0.5)));
            x1 = std::min(right, int(std::ceil(pivot.x() + std::max(c0, c1) - 0.5)));
        }
        auto *out = reinterpret_cast<QRgb *>(sprite.image.scanLine(y - top));
        for (int x = x0; x <= x1; x++) {
            const double cx = x + 0.5 - pivot.x();
            const double across = cx * nx + cy * ny;
            const double along = cx * ux + cy * uy;
            // Between both long edges, then between both ends (the end
            // normals are the long ones turned a right angle: same a, b).
            const double strip = half_plane_cover(kHalfWidth - across, a, b) +
                                 half_plane_cover(kHalfWidth + across, a, b) - 1.0;
            if (strip <= 0.0)
                continue;
            const double ends = half_plane_cover(along, a, b) * half_plane_cover(length - along, a, b);
            const int alpha = int(std::min(1.0, 2.0 * strip * ends) * 255.0 + 0.5);
            if (alpha > 0)
                out[x - left] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
        }
    }
    return sprite;
}
