// The frequency displays' digit cells: the cell the layout gives each digit
// is where the display paints that digit, so a hit box over it steps the
// digit under the pointer.
#include "window_fixture.h"

#include "mainwindow/main_window_form.h"
#include "mainwindow/vfo.h"

#include <QImage>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// Columns of the display in which anything is painted.
std::vector<int> painted_columns(QLCDNumber *lcd)
{
    const QImage image = lcd->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                columns.push_back(x);
                break;
            }
    return columns;
}

struct Display {
    const char *name;
    int digits;
    int (*cell_of)(int);
    const char *blank;  // what the display shows with no digit drawn
    int fixed_cell;     // the point or the sign, drawn in every picture
};

TEST(DigitCells, EachDigitIsPaintedInsideItsCell)
{
    ensure_application();
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    const Display displays[] = {
        {"VfoAFrequency", kVfoDigits, vfo_digit_cell, "    .     ", 4},
        {"RitFrequency", kRitDigits, rit_digit_cell, "-    ", 0},
    };
    for (const Display &d : displays) {
        auto *lcd = window.findChild<QLCDNumber *>(d.name);
        ASSERT_NE(lcd, nullptr) << d.name;
        const QRect content = lcd->contentsRect();
        const LcdCell fixed = lcd_cell(content.width(), content.height(), lcd->digitCount(), d.fixed_cell);
        for (int digit = 0; digit < d.digits; ++digit) {
            SCOPED_TRACE(testing::Message() << d.name << " digit " << digit);
            QString text = QString::fromLatin1(d.blank);
            const int cell_index = d.cell_of(digit);
            text[cell_index] = '8';
            lcd->display(text);
            const LcdCell cell = lcd_cell(content.width(), content.height(), lcd->digitCount(), cell_index);
            int inside = 0;
            for (int x : painted_columns(lcd)) {
                const int cx = x - content.x();
                if (cx >= fixed.left && cx < fixed.left + fixed.width)
                    continue;  // the point or sign
                EXPECT_GE(cx, cell.left);
                EXPECT_LT(cx, cell.left + cell.width);
                ++inside;
            }
            EXPECT_GT(inside, cell.width / 2);  // the digit is there, not elsewhere
        }
    }
}

}  // namespace
