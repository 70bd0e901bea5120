#include "mainwindow/spectrum_trace_line.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// Which way a segment was stepped: along rows (down or up) or along
// columns (right or left).
enum Direction { kNone = 0, kDown = 1, kUp = 2, kRight = 4, kLeft = 8 };
constexpr int kRowSteps = kDown | kUp;
constexpr int kColumnSteps = kRight | kLeft;
// Square ends: half a pixel added before the start and after the end.
enum Ends { kNoEnds = 0, kStartEnd = 1, kFinishEnd = 2 };
constexpr int kHalf = 32;  // half a pixel in 26.6 fixed point

int fixed(double v) { return int(v * 64); }

// a / b in 16.16 fixed point, for a and b in 26.6.
int ratio(int a, int b)
{
    if (std::abs(a) > 0x7fff)
        return int(static_cast<long long>(a) * (1 << 16) / b);
    return a * (1 << 16) / b;
}

int swap_ends(int ends) { return ((ends & kStartEnd) << 1) | ((ends & kFinishEnd) >> 1); }

using Pixel = SpectrumPixel;

class LineWalker {
public:
    // Marks each pixel set in `seen` (w x h) and appends it to `pixels`.
    LineWalker(int w, int h, uint8_t *seen, std::vector<SpectrumPixel> &pixels)
        : w(w), h(h), seen(seen), pixels(pixels), used(pixels.size()),
          x_min(-1), x_max(w + 1), y_min(-1), y_max(h + 1)
    {
    }

    // The pixels appended, and `pixels` cut to them.
    void finish() { pixels.resize(used); }

    void segment(double x1, double y1, double x2, double y2, int ends)
    {
        if (cut(x1, y1, x2, y2))
            return;
        int a1 = fixed(x1), b1 = fixed(y1), a2 = fixed(x2), b2 = fixed(y2);
        if (std::abs(a2 - a1) < std::abs(b2 - b1))
            walk<true>(b1, a1, b2, a2, ends, kDown, kUp, kRowSteps);
        else if (a2 != a1)
            walk<false>(a1, b1, a2, b2, ends, kRight, kLeft, kColumnSteps);
    }

private:
    // Steps along the major axis (rows for a steep segment), one pixel per
    // step, the minor coordinate in 16.16 fixed point (a loop of its own
    // for each axis).
    template <bool rows>
    void walk(int m1, int n1, int m2, int n2, int ends, Direction forward, Direction backward, int axis_steps)
    {
        Direction dir = forward;
        bool swapped = false;
        if (m1 > m2) {
            swapped = true;
            std::swap(m1, m2);
            std::swap(n1, n2);
            ends = swap_ends(ends);
            dir = backward;
        }
        const int step = ratio(n2 - n1, m2 - m1);
        int n = n1 * (1 << 10);
        // Turning back on the same axis gets a square end where it turns.
        if ((last_dir ^ axis_steps) == dir)
            ends |= swapped ? kFinishEnd : kStartEnd;
        if (ends & kStartEnd) {
            m1 -= kHalf;
            n -= step >> 1;
        }
        if (ends & kFinishEnd)
            m2 += kHalf;
        int m = (m1 + kHalf) >> 6;
        int m_end = (m2 + kHalf) >> 6;
        const int rounding = step > 0 ? kHalf : 0;
        const int last_major = rows ? last_pixel.y : last_pixel.x;
        if ((ends & kStartEnd) && last_major == m + 1)
            m++;
        if (m == m_end)
            return;
        n += ((m * (1 << 6)) + rounding - m1) * step >> 6;

        auto pixel_at = [](int major, int minor) { return rows ? Pixel{minor, major} : Pixel{major, minor}; };
        Pixel first = pixel_at(m, n >> 16);
        Pixel last = pixel_at(m_end - 1, (n + (m_end - m - 1) * step) >> 16);
        if (swapped)
            std::swap(first, last);
        const bool nearly_straight = std::abs(step) < (1 << 14);
        if (last_pixel.x > INT_MIN) {
            const int gap_x = std::abs(last_pixel.x - first.x), gap_y = std::abs(last_pixel.y - first.y);
            if (first.x == last_pixel.x && first.y == last_pixel.y) {
                // The joint's pixel is the last segment's: not set twice.
                if (swapped) {
                    --m_end;
                } else {
                    ++m;
                    n += step;
                }
            } else if (last_dir != dir &&
                       ((nearly_straight && last_nearly_straight && last_pixel.x != first.x &&
                         last_pixel.y != first.y) ||
                        gap_x > 1 || gap_y > 1)) {
                // A corner would leave a gap: one more pixel closes it.
                if (swapped) {
                    ++m_end;
                } else {
                    --m;
                    n -= step;
                }
            } else if (last_dir == dir && gap_x <= 1 && gap_y > 1) {
                n += step >> 1;
                const int minor_end = swapped ? (n >> 16) : ((n + (m_end - m - 1) * step) >> 16);
                (rows ? last.x : last.y) = minor_end;
            }
        }
        last_dir = dir;
        last_nearly_straight = nearly_straight;
        // Room for every step's pixel, then the marks and the output in
        // locals: a byte store may alias any member, which would be loaded
        // again for every pixel.
        const size_t steps = size_t(std::max(1, m_end - m));  // a step at least, as below
        if (pixels.size() - used < steps)
            pixels.resize(std::max(used + steps, 2 * pixels.size()));
        const int width = w;
        uint8_t *const marks = seen;
        SpectrumPixel *const start = pixels.data() + used;
        SpectrumPixel *to = start;
        // The steps on the image along the major axis (one step at least),
        // so only the minor coordinate is checked per pixel.
        const int major_size = rows ? h : w, minor_size = rows ? w : h;
        int end = std::max(m_end, m + 1);
        if (m < 0) {
            n -= m * step;
            m = 0;
        }
        end = std::min(end, major_size);
        const size_t major_stride = rows ? size_t(width) : 1, minor_stride = rows ? 1 : size_t(width);
        for (; m < end; m++, n += step) {
            const int minor = n >> 16;
            if (unsigned(minor) < unsigned(minor_size)) {
                uint8_t &mark = marks[size_t(m) * major_stride + size_t(minor) * minor_stride];
                if (!mark) {
                    mark = 1;
                    *to++ = rows ? SpectrumPixel{minor, m} : SpectrumPixel{m, minor};
                }
            }
        }
        used += size_t(to - start);
        last_pixel = last;
    }

    // Cuts a segment to the image with a pixel to spare; true when none of
    // it is left. A cut end leaves no pixel for the next segment to join.
    bool cut(double &x1, double &y1, double &x2, double &y2)
    {
        return cut_axis(x1, y1, x2, y2, x_min, x_max) || cut_axis(y1, x1, y2, x2, y_min, y_max);
    }

    // Cuts the segment where its coordinate a leaves [lo, hi], moving b
    // along with it.
    bool cut_axis(double &a1, double &b1, double &a2, double &b2, double lo, double hi)
    {
        if (a1 < lo) {
            if (a2 <= lo)
                return gone();
            b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
            a1 = lo;
        } else if (a1 > hi) {
            if (a2 >= hi)
                return gone();
            b1 += (b2 - b1) / (a2 - a1) * (hi - a1);
            a1 = hi;
        }
        if (a2 < lo) {
            last_pixel.x = INT_MIN;
            b2 += (b2 - b1) / (a2 - a1) * (lo - a2);
            a2 = lo;
        } else if (a2 > hi) {
            last_pixel.x = INT_MIN;
            b2 += (b2 - b1) / (a2 - a1) * (hi - a2);
            a2 = hi;
        }
        return false;
    }

    bool gone()
    {
        last_pixel.x = INT_MIN;
        return true;
    }

    const int w, h;
    uint8_t *const seen;
    std::vector<SpectrumPixel> &pixels;
    size_t used;  // how many of `pixels` hold pixels
    const double x_min, x_max, y_min, y_max;
    Pixel last_pixel{INT_MIN, INT_MIN};
    int last_dir = kNone;
    bool last_nearly_straight = false;
};

}  // namespace

void spectrum_line_pixels(const QPointF *points, int count, int w, int h, std::vector<uint8_t> &seen,
                          std::vector<SpectrumPixel> &pixels)
{
    if (w <= 0 || h <= 0 || count < 2)
        return;
    seen.resize(size_t(w) * size_t(h));
    const size_t from = pixels.size();
    LineWalker walker(w, h, seen.data(), pixels);
    for (int i = 1; i < count; i++) {
        const int ends = (i == 1 ? kStartEnd : kNoEnds) | (i == count - 1 ? kFinishEnd : kNoEnds);
        walker.segment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), ends);
    }
    walker.finish();
    uint8_t *const marks = seen.data();
    const SpectrumPixel *const end = pixels.data() + pixels.size();
    for (const SpectrumPixel *p = pixels.data() + from; p < end; p++)
        marks[size_t(p->y) * size_t(w) + size_t(p->x)] = 0;
}
