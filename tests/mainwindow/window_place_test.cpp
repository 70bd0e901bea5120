// The console's inside moved and shrunk so that its frame lies in the
// screen's free area.
#include "mainwindow/window_place.h"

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

}  // namespace
