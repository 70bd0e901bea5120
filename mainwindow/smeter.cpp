/*
 * Turns a signal level in dBm into what the meters draw: a needle angle and end points, a bar
 * column and a held peak. smeter_level picks the level and smeter_shown_level replaces a
 * non-finite one, which must happen before the needle and bar arithmetic. Only SMeterHold keeps
 * state between updates.
 */
#include "mainwindow/smeter.h"

#include <algorithm>
#include <cmath>

const SMeterPoint smeter_table[kSMeterPoints] = {
    {235, -127, -20}, {232, -121, -14}, {225, -115, -8}, {218, -109, -2},
    {211, -103, 4},   {205, -97, 10},   {198, -91, 16},  {192, -85, 22},
    {186, -79, 28},   {180, -73, 34},   {171, -63, 44},  {161, -53, 54},
    {152, -43, 64},   {144, -33, 74},   {135, -23, 84},  {127, -13, 94},
};

SMeterReading smeter_reading(double level)
{
    const SMeterPoint &first = smeter_table[0];
    const SMeterPoint &last = smeter_table[kSMeterPoints - 1];
    if (level < first.dbm)
        return {first.needle_deg, 0};
    if (level > last.dbm)
        return {last.needle_deg, 114};
    // Stopping at the last segment keeps i + 1 inside the table. A level of -100 stops at i = 4,
    // between -103 and -97, so the angle is 211 + 3 * -6 / 6 = 208.
    int i = 0;
    while (i < kSMeterPoints - 2 && smeter_table[i + 1].dbm < level)
        i++;
    const SMeterPoint &a = smeter_table[i];
    const SMeterPoint &b = smeter_table[i + 1];
    const double angle = a.needle_deg + (level - a.dbm) * (b.needle_deg - a.needle_deg) / (b.dbm - a.dbm);
    return {angle, 6 * i + int(std::trunc(level - a.dbm))};
}

double smeter_shown_level(double level)
{
    return std::isfinite(level) ? level : smeter_table[0].dbm;
}

double smeter_level(bool device_open, int smeter_mode, const PeakInfo &peak)
{
    if (!device_open)
        return smeter_table[0].dbm;
    return smeter_shown_level(smeter_mode == 1 ? peak.peak_level : peak.passband_average);
}

QPointF smeter_needle_pivot(int w, int h)
{
    return QPointF(w / 2, h + h / 4);
}

QPointF smeter_needle_tip(double angle_deg, int w, int h)
{
    // y grows downwards, so 180 degrees points up; the radius starts at the bottom edge's centre,
    // not at the pivot.
    const double a = angle_deg * M_PI / 180.0;
    const double d = 0.9 * (h + h / 5);
    return QPointF(w / 2 + d * std::sin(a), h + d * std::cos(a));
}

int smeter_bar_x(double level, int w)
{
    // The bar may run past the label; held to a few widths so it stays an int.
    const double x = w * ((level + 127.0) / 6.0) * 0.0625;
    return int(std::trunc(std::clamp(x, -4.0 * w, 4.0 * w)));
}

void SMeterHold::add(double level)
{
    if (level > peak)
        peak = level;
    if (level > hold)
        hold = level;
    // The hold rises at once but can fall only here, to the peak of the five updates just ended.
    if (++count == 5) {
        valid = true;
        hold = peak;
        peak = -140.0;
        count = 0;
    }
}
