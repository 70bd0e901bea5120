/*
 * Paints two meters into pixmaps shown by two QLabels, and repaints only when the needle or bar
 * would look different. The load methods prepare the face and the scale, and must run before the
 * updates that draw over them. UpdateSMeter turns a level into an angle for DrawNeedle, then hands
 * the level to UpdateSMeter2 for the bar and its hold marker. The angle and bar columns last drawn
 * are remembered to skip repeated painting.
 */
#include "mainwindow/smeter_display.h"

#include "mainwindow/smeter_needle.h"

#include <QLabel>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

QPen meter_pen(const QColor &colour, int width, Qt::PenCapStyle cap)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// A label centred on x by an estimate of 6 pixels per character.
void centred_text(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(x - 3 * int(text.size()), y, text);
}

}  // namespace

SMeterDisplay::SMeterDisplay(QLabel *meter1, QLabel *meter2)
    : meter1(meter1), meter2(meter2)
{
}

bool SMeterDisplay::LoadSMeter1(const QString &file)
{
    smeter_image = QPixmap(file);
    smeter_loaded = !smeter_image.isNull();
    if (!smeter_loaded)
        return false;
    const QSize size = meter1->size();
    smeter_background = smeter_image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    smeter_face = smeter_background.copy(0, 0, size.width(), size.height());
    for (int i = 0; i < 2; i++) {
        needle_canvas[i] = smeter_face.copy();
        needle_box[i] = QRect();
    }
    shown_canvas = 0;
    // NaN is unequal to every angle, so the next UpdateSMeter draws the needle on the new face
    // even if the level has not moved.
    drawn_angle = std::nan("");
    meter1->setPixmap(smeter_background);
    meter1->setVisible(true);
    return true;
}

void SMeterDisplay::LoadSMeter2()
{
    const int w = meter2->width();
    const int h = meter2->height();
    // Both scales lie 4 pixels from row m, where UpdateSMeter2 draws the bar between them.
    const int m = h / 2;
    const int b = m + 4;
    QPixmap scale(w, h);
    scale.fill(Qt::black);
    QPainter painter(&scale);
    painter.setFont(QFont("Arial", 8, 600));

    painter.setPen(meter_pen(Qt::green, 1, Qt::RoundCap));
    painter.drawLine(0, m - 4, w, m - 4);
    for (int i = 0; i < 28; i++)
        painter.drawLine(i * w / 28, m - 4, i * w / 28, m - 8);
    painter.setPen(meter_pen(Qt::white, 1, Qt::RoundCap));
    for (int k = 0; k < 7; k++)
        centred_text(painter, (2 + 4 * k) * w / 28, 10, QString::number(-120 + 20 * k));

    painter.setPen(meter_pen(Qt::green, 1, Qt::RoundCap));
    painter.drawLine(0, b, w / 2, b);
    painter.setPen(meter_pen(Qt::red, 1, Qt::RoundCap));
    painter.drawLine(w / 2, b, w, b);
    for (int i = 0; i < 16; i++) {
        painter.setPen(meter_pen(i < 8 ? Qt::green : Qt::red, 1, Qt::RoundCap));
        painter.drawLine(i * w / 16, b, i * w / 16, m + 8);
    }
    painter.setPen(meter_pen(Qt::white, 1, Qt::RoundCap));
    // Tick i is at i sixteenths of the width and smeter_bar_x moves a sixteenth per 6 dB, so S1 to
    // S9 line up with the bar: -73 dBm ends at 9/16, the S9 tick.
    for (int i = 1; i < 16; i += 2) {
        const QString label = i <= 9 ? QString("S%1").arg(i) : QString("+%1").arg((i - 9) * 10);
        centred_text(painter, i * w / 16, h - 2, label);
    }
    painter.end();
    bar_scale = scale.copy(0, 0, w, h);
    // Forces a repaint on the new scale even when the bar's columns are unchanged.
    drawn_bar.reset();
    meter2->setPixmap(bar_scale);
}

std::optional<int> SMeterDisplay::UpdateSMeter(double level)
{
    if (!smeter_loaded)
        return std::nullopt;
    level = smeter_shown_level(level);
    const SMeterReading reading = smeter_reading(level);
    if (reading.angle != drawn_angle)
        DrawNeedle(reading.angle);
    UpdateSMeter2(level);
    return reading.value;
}

void SMeterDisplay::DrawNeedle(double angle)
{
    const int w = meter1->width();
    const int h = meter1->height();
    if (smeter_face.size() != QSize(w, h)) {
        smeter_face = smeter_background.copy(0, 0, w, h);
        // Both canvases restart from the new face without a needle; an empty box records that
        // there is nothing to erase.
        for (int i = 0; i < 2; i++) {
            needle_canvas[i] = smeter_face.copy();
            needle_box[i] = QRect();
        }
    }
    const int next = 1 - shown_canvas;
    QPixmap &canvas = needle_canvas[next];
    const SMeterNeedleSprite needle =
        smeter_needle_sprite(smeter_needle_pivot(w, h), smeter_needle_tip(angle, w, h), QSize(w, h), Qt::red);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The box belongs to this canvas and holds its own last needle, not the one now on show.
    // Source mode overwrites the old needle instead of blending with it; SourceOver then lets the
    // new needle's soft edges blend into the face.
    painter.drawPixmap(needle_box[next], smeter_face, needle_box[next]);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(needle.origin, needle.image);
    painter.end();
    needle_box[next] = QRect(needle.origin, needle.image.size());
    meter1->setPixmap(canvas);
    shown_canvas = next;
    drawn_angle = angle;
}

void SMeterDisplay::UpdateSMeter2(double level)
{
    // Repeated here because this method can also be called directly, and a NaN must not reach the
    // conversion to int in smeter_bar_x.
    level = smeter_shown_level(level);
    // Comes before the early return, since unchanged levels also count towards the hold's five
    // updates.
    bar_hold.add(level);
    const int w = meter2->width();
    const int m = meter2->height() / 2;
    const BarLook bar{smeter_bar_x(level, w), bar_hold.valid, bar_hold.valid ? smeter_bar_x(bar_hold.hold, w) : 0};
    // Compares pixel columns, not levels, so a change too small to move the bar or marker costs no
    // repaint; the size test catches a resized label.
    if (drawn_bar == bar && bar_canvas.size() == meter2->size())
        return;
    drawn_bar = bar;
    bar_canvas = bar_scale.copy(0, 0, w, meter2->height());
    QPainter painter(&bar_canvas);
    painter.setPen(meter_pen(Qt::white, 3, Qt::SquareCap));
    painter.drawLine(0, m, bar.end, m);
    if (bar.held) {
        const int x = bar.hold;
        painter.setPen(meter_pen(Qt::blue, 7, Qt::SquareCap));
        painter.drawLine(x - 1, m, x + 1, m);
    }
    painter.end();
    meter2->setPixmap(bar_canvas);
}
