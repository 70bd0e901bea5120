// The diversity pane: dial drags to gain and phase, the reference receiver's
// check boxes, the pointer drawn, and a pane that never keeps the program
// running once the front panel is closed.
#include "window_fixture.h"

#include "mainwindow/diversity_pane.h"
#include "mainwindow/diversity_pane_dial.h"
#include "mainwindow/diversity_pane_form.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// diversity_pick takes an offset from the dial's centre and the distance at which gain reaches 1.
// Gain is the length over that distance, capped at 1: (40, -40) is 56.57 long, and 56.57 / 160
// gives 0.3536. Screen y grows downwards, so a negative dy means up and gives 90 degrees. Pointing
// right, or at the centre itself, gives 360 and not 0.
TEST(DiversityDial, DragPointsToGainAndPhase)
{
    const struct {
        int dx, dy;
        double gain, phase;
    } cases[] = {
        {80, 0, 0.5, 360.0},  {0, -80, 0.5, 90.0},  {-80, 0, 0.5, 180.0},
        {0, 80, 0.5, 270.0},  {40, -40, 0.35355339059327379, 45.0},
        {200, 0, 1.0, 360.0}, {0, 160, 1.0, 270.0}, {0, 0, 0.0, 360.0},
    };
    for (const auto &c : cases) {
        const DiversityPick pick = diversity_pick(c.dx, c.dy, 160);
        EXPECT_NEAR(pick.gain, c.gain, 1e-12) << c.dx << "," << c.dy;
        EXPECT_NEAR(pick.phase, c.phase, 1e-12) << c.dx << "," << c.dy;
    }
    EXPECT_DOUBLE_EQ(diversity_pick(10, 10, 0).gain, 0.0);  // no dial, no gain
}

// The drawing angle runs 90 degrees ahead of the phase: 90 lands right of the centre and 180 above
// it, hence the "+ 90.0" added to both phases here.
TEST(DiversityDial, PhaseZeroIsDrawnToTheRightAndNinetyAtTheTop)
{
    const QPointF right = diversity_dial_point(160, 160, 100, 0.0 + 90.0);
    EXPECT_NEAR(right.x(), 260.0, 1e-9);
    EXPECT_NEAR(right.y(), 160.0, 1e-9);
    const QPointF top = diversity_dial_point(160, 160, 100, 90.0 + 90.0);
    EXPECT_NEAR(top.x(), 160.0, 1e-9);
    EXPECT_NEAR(top.y(), 60.0, 1e-9);
}

class DiversityPaneTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, and a QWidget needs a QApplication to
    // exist first. Moving this below the pane would abort the program when the pane is built.
    struct Application {
        Application() { ensure_application(); }
    } application;  // before any widget
    DiversityClass pane;

    // A move carries no button of its own, so the held left button goes in the "buttons" argument,
    // which is what marks it as a drag. sendEvent delivers at once, so results can be checked as
    // soon as this returns.
    void drag_to(QPoint pos)
    {
        QMouseEvent event(QEvent::MouseMove, pos, pane.mapToGlobal(pos), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    }

    double gain() const
    {
        // Starting at -1, outside the values the tests expect, exposes a getter that leaves its
        // argument unwritten. phase() does the same.
        double g = -1;
        pane.GetGain(&g);
        return g;
    }
    double phase() const
    {
        double p = -1;
        pane.GetPhase(&p);
        return p;
    }
};

TEST_F(DiversityPaneTest, StartsAtFullGainPhaseZeroReferenceRx1)
{
    EXPECT_DOUBLE_EQ(gain(), 1.0);
    EXPECT_DOUBLE_EQ(phase(), 0.0);
    int rx = 0;
    EXPECT_EQ(pane.GetRxSelect(&rx), 1);
    EXPECT_EQ(rx, 1);
    Ui_DiversityClass *ui = pane.form();
    EXPECT_EQ(ui->GainValue->text(), "1.00");
    // The phase text is padded to four characters, hence the leading space.
    EXPECT_EQ(ui->PhaseValue->text(), " 0.0");
    EXPECT_EQ(ui->GainSlider->value(), 0);  // 1.00 wraps to 0
    EXPECT_TRUE(ui->Rx1Select->isChecked());
    EXPECT_FALSE(ui->Rx2Select->isChecked());
    EXPECT_EQ(pane.windowTitle(), "Diversity Pane");
    EXPECT_EQ(pane.size(), QSize(320, 420));
}

TEST_F(DiversityPaneTest, DialDragEmitsSettingsChangedWithGainAndPhase)
{
    QSignalSpy changed(&pane, &DiversityClass::SettingsChanged);
    const double seen_before = gain();
    EXPECT_DOUBLE_EQ(seen_before, 1.0);
    double gain_at_signal = -1, phase_at_signal = -1;
    // Reading the pane inside the slot shows that the new gain and phase are already stored when
    // the signal goes out.
    QObject::connect(&pane, &DiversityClass::SettingsChanged, [&] {
        pane.GetGain(&gain_at_signal);
        pane.GetPhase(&phase_at_signal);
    });
    // The dial's centre is (160, 160), so 80 to the right is half of the full-gain distance of
    // 160. The gain slider counts hundredths and shows 50.
    drag_to(QPoint(160 + 80, 160));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(gain_at_signal, 0.5);
    EXPECT_DOUBLE_EQ(phase_at_signal, 360.0);
    EXPECT_EQ(pane.form()->GainSlider->value(), 50);
    EXPECT_EQ(pane.form()->PhaseSlider->value(), 360);
    EXPECT_EQ(pane.form()->PhaseValue->text(), "360.0");

    drag_to(QPoint(160, 160 - 80));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(phase_at_signal, 90.0);
    // The offset is (-150, 140), about 205 long, so the gain is held at 1.
    drag_to(QPoint(10, 300));  // beyond the dial
    EXPECT_DOUBLE_EQ(gain_at_signal, 1.0);
    EXPECT_EQ(pane.form()->GainValue->text(), "1.00");
}

TEST_F(DiversityPaneTest, ReferenceBoxesAlwaysShowExactlyOneReceiver)
{
    pane.show();
    QSignalSpy changed(&pane, &DiversityClass::SettingsChanged);
    Ui_DiversityClass *ui = pane.form();
    QTest::mouseClick(ui->Rx1Select, Qt::LeftButton);  // unchecks the checked Rx1
    EXPECT_EQ(pane.GetRxSelect(nullptr), 2);
    EXPECT_FALSE(ui->Rx1Select->isChecked());
    EXPECT_TRUE(ui->Rx2Select->isChecked());
    // Clicking the checked box again hands the choice to the other receiver, while the click after
    // it picks an unchecked box directly. The three clicks give three signals, so the box that
    // follows along adds none of its own.
    QTest::mouseClick(ui->Rx2Select, Qt::LeftButton);
    EXPECT_EQ(pane.GetRxSelect(nullptr), 1);
    EXPECT_TRUE(ui->Rx1Select->isChecked());
    EXPECT_FALSE(ui->Rx2Select->isChecked());
    QTest::mouseClick(ui->Rx2Select, Qt::LeftButton);
    EXPECT_EQ(pane.GetRxSelect(nullptr), 2);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DiversityPaneTest, PointerShrinksToTheHubAtGainZero)
{
    const QPoint along_pointer(160 + 100, 160);  // phase 0 points right
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(pane.grab().toImage().pixel(along_pointer), green);
    save_screenshot(&pane, "diversity_pane");
    // With no gain the pointer no longer reaches the pixel 100 to the right, which was green at
    // full gain.
    pane.SetGain(0.0);
    EXPECT_NE(pane.grab().toImage().pixel(along_pointer), green);
}

TEST_F(DiversityPaneTest, ClosingTheFrontPanelQuitsWhileThePaneIsShown)
{
    QWidget front_panel;
    front_panel.show();
    pane.show();
    QSignalSpy last_closed(qApp, &QGuiApplication::lastWindowClosed);
    bool timed_out = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timed_out = true;
        QApplication::exit(1);
    });
    // If the shown pane kept the event loop alive, exec() would hang; the guard ends it after five
    // seconds with code 1, turning the hang into a failure.
    guard.start(5000);
    // A zero timer fires once exec() runs its loop, so the close happens inside the loop and can
    // end it.
    QTimer::singleShot(0, &front_panel, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(last_closed.count(), 1);
}

}  // namespace
