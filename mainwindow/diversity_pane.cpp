/*
 * Shows a dial on which a gain and a phase are picked with the mouse, and two check boxes that
 * choose receiver 1 or 2. A mouse move is converted by diversity_pick, stored through SetGain and
 * SetPhase, announced with SettingsChanged and painted at once. paintEvent computes the dial's
 * centre and radius before drawing, because DrawScale and DrawPointer read them from members. The
 * getters return the stored values, not the widgets' text.
 */
#include "mainwindow/diversity_pane.h"

#include "core/settings.h"
#include "mainwindow/diversity_pane_dial.h"
#include "mainwindow/diversity_pane_form.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// The do-while makes the macro a single statement, usable in an unbraced if. Its arguments are not
// evaluated while debugging is off.
#define DIVERSITY_DEBUG(...) do { if (debug_enabled) qDebug(__VA_ARGS__); } while (0)

namespace {

// The phase scale: dial angles 90..450 carry the values 0..360.
constexpr double kScaleStart = 90.0;
constexpr double kScaleEnd = 450.0;
constexpr double kValueAtStart = 0.0;
constexpr double kValueAtEnd = 360.0;
constexpr int kMinorStep = 5;
constexpr int kMajorStep = 10;

// Qt's arcs count in sixteenths of a degree from three o'clock.
void full_arc(QPainter &painter, double cx, double cy, double half_side)
{
    const QRectF square(cx - half_side, cy - half_side, 2 * half_side, 2 * half_side);
    // Starts at 90 * 16 = 1440 and spans 360 * 16 = 5760, a full circle.
    painter.drawArc(square, int(kScaleStart * 16), int((kScaleEnd - kScaleStart) * 16));
}

QPen dial_pen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
}

}  // namespace

DiversityClass::DiversityClass(QWidget *parent)
    : QWidget(parent), ui(new Ui_DiversityClass)
{
    ui->setupUi(this);
    // The pane is a helper window: closing the front panel ends the
    // program even while the pane is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The ranges come before SetGain and SetPhase, since a slider clamps a new value to the range
    // it has at that moment.
    ui->GainSlider->setRange(0, 100);
    ui->PhaseSlider->setRange(0, 360);
    SetGain(1.0);
    SetPhase(0.0);
    rx_select = 1;
    ui->Rx1Select->setChecked(true);
    ui->Rx2Select->setChecked(false);
    // clicked fires for the user's clicks and not for setChecked, so the two handlers can update
    // each other's box without calling each other.
    connect(ui->Rx1Select, &QCheckBox::clicked, this, &DiversityClass::Rx1SelectChanged);
    connect(ui->Rx2Select, &QCheckBox::clicked, this, &DiversityClass::Rx2SelectChanged);
}

DiversityClass::~DiversityClass() { delete ui; }

void DiversityClass::GetGain(double *gain) const { *gain = dial_gain; }
void DiversityClass::GetPhase(double *phase) const { *phase = dial_phase; }

// A null pointer is accepted here, unlike in GetGain and GetPhase, which write through theirs
// unconditionally.
int DiversityClass::GetRxSelect(int *rx) const
{
    if (rx)
        *rx = rx_select;
    return rx_select;
}

// Emits no SettingsChanged itself, so code can set the value silently; mouseMoveEvent emits once
// after both setters.
void DiversityClass::SetGain(double gain)
{
    ui->GainValue->setText(QString::asprintf("%3.2f", gain));
    dial_gain = gain;
    DIVERSITY_DEBUG("Diversity gain: %4.1f", gain);
    ui->GainSlider->setValue(int(std::fmod(gain * 100.0, 100.0)));
}

void DiversityClass::SetPhase(double phase)
{
    ui->PhaseValue->setText(QString::asprintf("%4.1f", phase));
    dial_phase = phase;
    DIVERSITY_DEBUG("Diversity phase: %4.1f", phase);
    // The slider takes whole degrees, so 45.9 shows as 45 while dial_phase keeps the fraction.
    ui->PhaseSlider->setValue(int(phase));
}

void DiversityClass::Rx1SelectChanged()
{
    const bool rx1 = ui->Rx1Select->isChecked();
    rx_select = rx1 ? 1 : 2;
    // Clearing this box selects the other receiver, so one of the two is always chosen.
    ui->Rx2Select->setChecked(!rx1);
    DIVERSITY_DEBUG("Rx1Select %s", rx1 ? "true" : "false");
    emit SettingsChanged();
}

void DiversityClass::Rx2SelectChanged()
{
    const bool rx2 = ui->Rx2Select->isChecked();
    rx_select = rx2 ? 2 : 1;
    ui->Rx1Select->setChecked(!rx2);
    DIVERSITY_DEBUG("Rx2Select %s", rx2 ? "true" : "false");
    emit SettingsChanged();
}

void DiversityClass::mouseMoveEvent(QMouseEvent *event)
{
    // The same centre that paintEvent uses, so a pick matches the dial as drawn.
    const int cx = ui->DialFrame->width() / 2;
    const int cy = ui->DialFrame->height() / 2;
    const QPoint pos = event->position().toPoint();
    const DiversityPick pick = diversity_pick(pos.x() - cx, pos.y() - cy, cx);
    SetGain(pick.gain);
    SetPhase(pick.phase);
    emit SettingsChanged();
    repaint();
}

void DiversityClass::paintEvent(QPaintEvent *)
{
    const QRect frame = ui->DialFrame->geometry();
    dial_cx = frame.width() / 2;
    dial_cy = frame.height() / 2;
    // Two pixels less than half the height keep the rim inside the frame.
    dial_radius = frame.height() / 2 - 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawScale(painter);
    DrawPointer(painter);
}

void DiversityClass::DrawScale(QPainter &painter)
{
    const double r = dial_radius;
    QLinearGradient disc(0, 0, 0, ui->DialFrame->height());
    disc.setColorAt(0, QColor(5, 5, 5));
    disc.setColorAt(1, QColor(40, 40, 40));
    painter.setPen(dial_pen(Qt::white, 1));
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(dial_cx, dial_cy), r, r);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(dial_pen(Qt::green, 2));
    full_arc(painter, dial_cx, dial_cy, 0.86 * r);
    painter.setPen(dial_pen(Qt::green, 3));
    // 360 / 5 gives 72 positions; the test in the loop drops every other one, leaving 36 ticks ten
    // degrees apart, one for each number.
    const int positions = int((kScaleEnd - kScaleStart) / kMinorStep);
    for (int step = 0; step < positions; step++) {
        if ((step * kMinorStep) % kMajorStep != 0)
            continue;
        const double a = kScaleStart + step * kMinorStep;
        painter.drawLine(diversity_dial_point(dial_cx, dial_cy, 0.86 * r, a),
                         diversity_dial_point(dial_cx, dial_cy, 0.81 * r, a));
    }

    painter.setPen(dial_pen(Qt::white, 1));
    painter.setFont(QFont("Sans", 7, QFont::Normal));
    // Stops at 350, because 360 would be drawn over 0.
    for (int j = 0; j < 36; j++) {
        // With the present limits this is 10 * j: j = 9 gives 90, placed at dial angle 180.
        const double value = kValueAtStart - (kValueAtStart - kValueAtEnd) / 360.0 * 10 * j;
        const QPointF centre = diversity_dial_point(dial_cx, dial_cy, 0.93 * r, kScaleStart + 10 * j);
        painter.drawText(QRectF(centre.x() - 10, centre.y() - 10, 20, 20), Qt::AlignCenter,
                         QString::number(int(value)));
    }
    painter.setPen(dial_pen(Qt::white, 2));
    full_arc(painter, dial_cx, dial_cy, 0.5 * r);
}

void DiversityClass::DrawPointer(QPainter &painter)
{
    const double r = dial_radius;
    // Phase 0 lies at dial angle 90, where the scale starts, so the pointer aims at the number
    // equal to its phase.
    const double a = 90.0 + dial_phase;
    // Half the pointer's base width. With a radius of 100 and gain 1 the base reaches 5 to each
    // side and the tip 86, right on the green ring; at gain 0 the triangle shrinks to a point.
    const double b = 0.05 * r * dial_gain;
    painter.setPen(QPen(pointer_colour, 1));
    painter.setBrush(pointer_colour);
    const QPointF triangle[3] = {
        diversity_dial_point(dial_cx, dial_cy, b, a + 90.0),
        diversity_dial_point(dial_cx, dial_cy, b, a - 90.0),
        diversity_dial_point(dial_cx, dial_cy, 0.86 * r * dial_gain, a),
    };
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    // The hub is drawn last so that it lies over the pointer's base. Its radius is a fixed 10
    // pixels, so it stays visible at gain 0.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(dial_cx, dial_cy), 10, 10);
}
