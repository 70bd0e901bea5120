// Where a CW window opens, as a table: beside or below the console when the
// screen has room for it there, off the other CW window, on the screen
// always, and where the operator left it once he has placed it.
#include "mainwindow/cw_window_place.h"

#include <gtest/gtest.h>

namespace {

// A console of the form's size at the screen's top-left corner, with its
// controls along its top and bottom panels and its right-hand column.
CwWindowPlace console_on(QRect screen, QSize console = {1393, 970})
{
    CwWindowPlace in;
    in.screen = screen;
    in.console = QRect(screen.topLeft(), console);
    const QRect c = in.console;
    for (int x = c.x(); x + 50 <= c.right(); x += 60) {
        in.controls.push_back(QRect(x, c.y() + 40, 50, 30));
        in.controls.push_back(QRect(x, c.bottom() - 60, 50, 30));
    }
    return in;
}

int covered(const CwWindowPlace &in, QPoint at)
{
    const QRect r(at, in.frame);
    int n = 0;
    for (const QRect &control : in.controls)
        n += r.intersects(control) ? 1 : 0;
    return n;
}

struct Case {
    const char *name;
    QRect screen;
    QSize console;
    QSize frame;
    QRect other;
    bool room;  // a place that covers no control and not the other window exists
};

TEST(CwWindowPlace, OpensOnTheScreenCoveringNoControlWhereThereIsRoom)
{
    const Case cases[] = {
        {"room to the right", {0, 0, 2560, 1440}, {1393, 970}, {567, 607}, {}, true},
        {"room below only", {0, 0, 1500, 1800}, {1393, 970}, {567, 607}, {}, true},
        {"keyboard beside the open decoder", {0, 0, 2560, 1440}, {1393, 970}, {564, 745},
         {1393, 0, 567, 607}, true},
        {"a full-HD screen", {0, 0, 1920, 1080}, {1393, 970}, {564, 745}, {}, false},
        {"a laptop screen filled by the console", {0, 0, 1366, 768}, {1366, 768}, {567, 607}, {}, false},
        {"a screen that does not start at 0", {1920, 0, 2560, 1440}, {1393, 970}, {567, 607}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CwWindowPlace in = console_on(c.screen, c.console);
        in.frame = c.frame;
        in.other = c.other;
        const QPoint at = cw_window_place(in);
        const QRect placed(at, in.frame);
        EXPECT_TRUE(in.screen.contains(placed)) << at.x() << "," << at.y();
        if (c.room) {
            EXPECT_EQ(covered(in, at), 0) << at.x() << "," << at.y();
            EXPECT_FALSE(placed.intersects(in.console)) << at.x() << "," << at.y();
            EXPECT_FALSE(placed.intersects(in.other)) << at.x() << "," << at.y();
        }
    }
}

// With the screen taken up, the window still covers fewer controls than in
// the console's top-left corner, where a window opens by default.
TEST(CwWindowPlace, WithoutRoomItCoversTheFewestControls)
{
    CwWindowPlace in = console_on({0, 0, 1920, 1080});
    in.frame = QSize(564, 745);
    const QPoint at = cw_window_place(in);
    EXPECT_LT(covered(in, at), covered(in, QPoint(0, 0)));
}

// Where the operator left it, kept on the screen when the screen changed.
TEST(CwWindowPlace, OpensWhereTheOperatorLeftItKeptOnTheScreen)
{
    CwWindowPlace in = console_on({0, 0, 1920, 1080});
    in.frame = QSize(567, 607);
    in.stored = QPoint(100, 50);
    EXPECT_EQ(cw_window_place(in), QPoint(100, 50));
    in.stored = QPoint(3000, 2000);  // left on a larger screen
    EXPECT_EQ(cw_window_place(in), QPoint(1920 - 567, 1080 - 607));
}

}  // namespace
