// The S-meter's arithmetic: the table of S units, the level shown, the
// needle angle and CAT value of a level, and the bar's peak hold.
#pragma once

#include "mainwindow/spectrum_plot_view.h"

#include <QPointF>

struct SMeterPoint {
    double needle_deg;  // 180 points straight up, smaller angles to the right
    double dbm;
    double dbuv;
};

constexpr int kSMeterPoints = 16;
extern const SMeterPoint smeter_table[kSMeterPoints];

// The needle angle in degrees and the CAT server's S-meter value 0..114.
struct SMeterReading {
    double angle = 235.0;
    int value = 0;
};
SMeterReading smeter_reading(double level_dbm);

// The level a reading shows: itself, or S0 (the lowest reading) for one that
// is not a number or infinite, so a broken reading never shows full scale.
double smeter_shown_level(double level_dbm);

// The level shown: the pass-band peak (mode 1) or average while the device
// is open, S0 while it is closed.
double smeter_level(bool device_open, int smeter_mode, const PeakInfo &peak);

// End of the needle on a meter face of w x h pixels.
QPointF smeter_needle_pivot(int w, int h);
QPointF smeter_needle_tip(double angle_deg, int w, int h);

// Column of the bar's end: a sixteenth of the width per 6 dB above S0.
int smeter_bar_x(double level_dbm, int w);

// The bar meter's hold marker: the highest level of the last five updates.
struct SMeterHold {
    double peak = -140.0;
    double hold = -140.0;
    int count = 0;
    bool valid = false;

    void add(double level_dbm);
};
