/*
 * Two stateless conversions whose angles start in different places: a pick counts from the right,
 * a dial point from straight down.
 */
#include "mainwindow/diversity_pane_dial.h"

#include <algorithm>
#include <cmath>

DiversityPick diversity_pick(int dx, int dy, int cx)
{
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    const double gain = cx > 0 ? std::min(1.0, distance / cx) : 0.0;
    double phase = 360.0 - std::atan2(double(dy), double(dx)) * 180.0 / M_PI;
    if (phase < 0.0)
        phase += 360.0;
    // Straight up, atan2 gives -90, so 450 wraps to 90.
    if (phase > 360.0)
        phase -= 360.0;
    return {gain, phase};
}

QPointF diversity_dial_point(double cx, double cy, double radius, double angle_deg)
{
    const double a = angle_deg * M_PI / 180.0;
    return QPointF(cx + radius * std::sin(a), cy + radius * std::cos(a));
}
