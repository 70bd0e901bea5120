// The two S-meters of the front panel: the analogue meter (a picture of a
// meter face with a red needle) and the bar meter with its peak hold.
#pragma once

#include "mainwindow/smeter.h"

#include <QPixmap>
#include <QString>

#include <optional>

class QLabel;

class SMeterDisplay {
public:
    SMeterDisplay(QLabel *meter1, QLabel *meter2);

    // Loads the meter face; without it the analogue meter stays empty and
    // updates do nothing.
    bool LoadSMeter1(const QString &file);
    void LoadSMeter2();

    // One update with the level of the panadapter's pass band; returns the
    // value for the CAT server, or nothing when the meter is not loaded or
    // the level is not a number (the meters then keep what they show).
    std::optional<int> UpdateSMeter(double level_dbm);
    void UpdateSMeter2(double level_dbm);
    // Forgets the bar's peak hold (the radio stopped); the next update
    // draws the bar without it.
    void ClearHold() { bar_hold = SMeterHold{}; }

    bool loaded() const { return smeter_loaded; }
    const QPixmap &needleCanvas() const { return smeter_canvas; }
    const QPixmap &barCanvas() const { return bar_canvas; }
    const SMeterHold &hold() const { return bar_hold; }

private:
    QLabel *meter1;
    QLabel *meter2;
    bool smeter_loaded = false;
    QPixmap smeter_image;
    QPixmap smeter_background;
    QPixmap smeter_canvas;
    QPixmap bar_scale;
    QPixmap bar_canvas;
    SMeterHold bar_hold;
};
