// The console's inside moved and shrunk so that its frame lies in the
// screen's free area.
#include "mainwindow/window_place.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char *what;
    QRect inside;
    QMargins frame;
    QRect expected;
};

// A 1366x738 free area (a panel below), openbox's frame: 1 pixel at the
// sides, a 20-pixel title bar, 5 pixels below.
const QRect kArea(0, 0, 1366, 738);
const QMargins kFrame(1, 20, 1, 5);

const FitCase kCases[] = {
    {"already inside", QRect(100, 50, 800, 500), kFrame, QRect(100, 50, 800, 500)},
    {"the form's size at the corner", QRect(0, 0, 1393, 970), kFrame, QRect(1, 20, 1364, 713)},
    {"the screen's size before framing", QRect(0, 0, 1366, 738), kFrame, QRect(1, 20, 1364, 713)},
    {"past the right and bottom edges", QRect(900, 500, 800, 400), kFrame, QRect(565, 333, 800, 400)},
    {"above and left of the screen", QRect(-300, -40, 800, 400), kFrame, QRect(1, 20, 800, 400)},
    {"larger than the screen, far away", QRect(5000, 3000, 1800, 1000), kFrame, QRect(1, 20, 1364, 713)},
    {"no frame known yet", QRect(0, 0, 1393, 970), QMargins(), QRect(0, 0, 1366, 738)},
    {"a screen to the right", QRect(1200, 100, 600, 400), kFrame, QRect(765, 100, 600, 400)},
};

TEST(FitOnScreen, FrameEndsInTheFreeArea)
{
    for (const FitCase &c : kCases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = fit_on_screen(c.inside, c.frame, kArea);
        EXPECT_EQ(fitted, c.expected);
        EXPECT_TRUE(kArea.contains(fitted.marginsAdded(c.frame)));
    }
}

// A free area that does not start at the desktop's corner (a panel at the
// top, a second screen).
TEST(FitOnScreen, FreeAreaAwayFromTheCorner)
{
    const QRect area(1366, 30, 1920, 1050);
    EXPECT_EQ(fit_on_screen(QRect(0, 0, 800, 600), kFrame, area), QRect(1367, 50, 800, 600));
    EXPECT_EQ(fit_on_screen(QRect(1500, 200, 3000, 2000), kFrame, area), QRect(1367, 50, 1918, 1025));
}

// A place from an edited file anywhere in an int's range, and a size of a
// few pixels: QRect's own sums overflowed at the int's ends, and a 5x5
// console was opened as it was.
TEST(FitOnScreen, AnyCornerAndSizeComesOutOnTheAreaAtLeastTheLeastSize)
{
    const QSize least(640, 360);
    const struct {
        const char *what;
        QPoint corner;
        QSize size;
        QRect expected;
    } kFar[] = {
        {"largest corner", QPoint(INT_MAX, INT_MAX), QSize(800, 500), QRect(565, 233, 800, 500)},
        {"smallest corner", QPoint(INT_MIN, INT_MIN), QSize(800, 500), QRect(1, 20, 800, 500)},
        {"largest everything", QPoint(INT_MAX, INT_MAX), QSize(INT_MAX, INT_MAX), QRect(1, 20, 1364, 713)},
        {"a few pixels", QPoint(100, 100), QSize(5, 5), QRect(100, 100, 640, 360)},
        {"a few pixels at the far corner", QPoint(1360, 730), QSize(5, 5), QRect(725, 373, 640, 360)},
    };
    for (const auto &c : kFar) {
        SCOPED_TRACE(c.what);
        const QRect fitted = fit_on_screen(c.corner, c.size, kFrame, kArea, least);
        EXPECT_EQ(fitted, c.expected);
        EXPECT_TRUE(kArea.contains(fitted.marginsAdded(kFrame)));
    }
}

// A screen smaller than the least size: the area's size, from its corner.
TEST(FitOnScreen, LeastSizeGivesWayToASmallerScreen)
{
    const QRect small(0, 0, 400, 300);
    EXPECT_EQ(fit_on_screen(QPoint(50, 50), QSize(5, 5), QMargins(), small, QSize(640, 360)), small);
}

}  // namespace
