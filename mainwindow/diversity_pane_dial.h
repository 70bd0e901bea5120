// The diversity dial's geometry: a drag point to gain and phase, and the
// screen point of a dial angle (90 to the right, growing counter-clockwise).
#pragma once

#include <QPointF>

struct DiversityPick {
    double gain;   // 0..1, distance from the centre over the dial's half-width
    double phase;  // degrees in (0, 360]: right 360, up 90
};

// dx, dy: the pointer's offset from the dial centre; cx: half the dial's width.
DiversityPick diversity_pick(int dx, int dy, int cx);

QPointF diversity_dial_point(double cx, double cy, double radius, double angle_deg);
