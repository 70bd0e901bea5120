/*
 * Chooses the top-left corner for a window on the screen. A stored position is only clamped to the
 * screen. Otherwise candidate starts are built for each axis, every pair is scored by what it
 * would cover and how far it lies from the console's top-right corner, and the lowest score wins.
 */
#include "mainwindow/cw_window_place.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace {

constexpr int kGridStep = 16;

// A start of 1800 for a length of 300 on a 0 to 1920 axis becomes 1620. The outer max lets low win
// when the window is longer than the axis.
int clamp_start(int start, int length, int low, int high_end)
{
    return std::max(low, std::min(start, high_end - length));
}

long long overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// The starts along one axis worth trying: the grid, the screen's far edge,
// and the edges of the console and the other window on both sides.
std::set<int> starts(int low, int high_end, int length, std::initializer_list<int> edges)
{
    std::set<int> out;
    for (int v = low; v + length <= high_end; v += kGridStep)
        out.insert(v);
    // The grid may miss the last fitting start: with 0 to 1000 and length 300 it stops at 688,
    // while this adds 700.
    out.insert(high_end - length);
    for (int edge : edges)
        for (int v : {edge, edge - length})
            if (v >= low && v + length <= high_end)
                out.insert(v);
    return out;
}

}  // namespace

QPoint cw_window_place(const CwWindowPlace &in)
{
    const QRect &s = in.screen;
    const int w = in.frame.width();
    const int h = in.frame.height();
    // Computed by hand because QRect::right() is one less than x plus width.
    const int screen_right = s.x() + s.width();
    const int screen_bottom = s.y() + s.height();
    if (in.stored.x() >= 0 && in.stored.y() >= 0)
        return {clamp_start(in.stored.x(), w, s.x(), screen_right),
                clamp_start(in.stored.y(), h, s.y(), screen_bottom)};
    const QRect &c = in.console;
    const QRect &o = in.other;
    const std::set<int> xs = starts(s.x(), screen_right, w,
                                    {c.x(), c.x() + c.width(), o.x(), o.x() + o.width()});
    const std::set<int> ys = starts(s.y(), screen_bottom, h,
                                    {c.y(), c.y() + c.height(), o.y(), o.y() + o.height()});
    // Fewest controls, then least of the other window, then least of the
    // console, then nearest the console's top-right corner.
    using Score = std::tuple<int, long long, long long, long long>;
    const QPoint anchor(c.x() + c.width(), c.y());
    Score best{};
    QPoint place(clamp_start(anchor.x(), w, s.x(), screen_right), clamp_start(anchor.y(), h, s.y(), screen_bottom));
    bool found = false;
    for (int y : ys)
        for (int x : xs) {
            const QRect r(x, y, w, h);
            int covered = 0;
            for (const QRect &control : in.controls)
                covered += r.intersects(control) ? 1 : 0;
            // Tuples compare from left to right, so a place covering no control beats one that
            // covers a single control, whatever the overlaps and distance.
            const Score score{covered, o.isEmpty() ? 0 : overlap(r, o), overlap(r, c),
                              std::abs(x - anchor.x()) + std::abs(y - anchor.y())};
            // The strict comparison keeps the first of equal scores, which is the topmost and then
            // the leftmost.
            if (!found || score < best) {
                best = score;
                place = QPoint(x, y);
                found = true;
            }
        }
    return place;
}
