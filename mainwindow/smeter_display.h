// The two S-meters of the front panel: the analogue meter (a picture of a
// meter face with a red needle) and the bar meter with its peak hold.
#pragma once

#include "mainwindow/smeter.h"

#include <QPixmap>
#include <QRect>
#include <QString>

#include <cmath>
#include <optional>

class QLabel;

class SMeterDisplay {
public:
    SMeterDisplay(QLabel *meter1, QLabel *meter2);

    // Loads the meter face; without it the analogue meter stays empty and
    // updates do nothing.
    bool LoadSMeter1(const QString &file);
    void LoadSMeter2();

    // One update with the level of the panadapter's pass band (one that is
    // not a number or infinite shows as S0); returns the value for the CAT
    // server, or nothing when the meter is not loaded.
    std::optional<int> UpdateSMeter(double level_dbm);
    void UpdateSMeter2(double level_dbm);
    // Forgets the bar's peak hold (the radio stopped); the next update
    // draws the bar without it.
    void ClearHold() { bar_hold = SMeterHold{}; }

    bool loaded() const { return smeter_loaded; }
    const QPixmap &needleCanvas() const { return needle_canvas[shown_canvas]; }
    const QPixmap &barCanvas() const { return bar_canvas; }
    const SMeterHold &hold() const { return bar_hold; }

private:
    void DrawNeedle(double angle);

    QLabel *meter1;
    QLabel *meter2;
    bool smeter_loaded = false;
    QPixmap smeter_image;
    QPixmap smeter_background;
    // Two faces drawn in turn: the label keeps the one it shows, so the
    // other is drawn on without a copy, restored only where its needle was.
    QPixmap smeter_face;
    QPixmap needle_canvas[2];
    QRect needle_box[2];
    int shown_canvas = 0;
    double drawn_angle = std::nan("");
    QPixmap bar_scale;
    QPixmap bar_canvas;
    SMeterHold bar_hold;
    // What the bar shows: its end and the hold marker's column, if held.
    struct BarLook {
        int end;
        bool held;
        int hold;
        bool operator==(const BarLook &) const = default;
    };
    std::optional<BarLook> drawn_bar;
};
