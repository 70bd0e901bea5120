/*
 * Checks the mode table row by row, each number's name and tune offset in Hz, then which modes
 * count as CW.
 */
#include "mainwindow/mode_table.h"

#include <gtest/gtest.h>

TEST(ModeTable, NamesAndTuneOffsets)
{
    struct Row {
        int mode;
        const char *name;
        double offset;
    };
    // LSB, CWL and DIGL tune 1000 Hz down; DSB goes up like USB. 11 and 13 are gaps between named
    // modes, -1 lies below them.
    const Row rows[] = {
        {0, "LSB", -1000}, {1, "USB", 1000}, {2, "DSB", 1000}, {3, "CWL", -1000}, {4, "CWH", 1000},
        {5, "FM", 0},      {6, "AM", 0},     {7, "DIGU", 1000}, {8, "SPEC", 0},  {9, "DIGL", -1000},
        {10, "SAM", 0},    {11, nullptr, 0}, {12, "WFM", 0},    {13, nullptr, 0}, {-1, nullptr, 0},
    };
    for (const Row &r : rows) {
        if (r.name)
            EXPECT_STREQ(mode_name(r.mode), r.name);
        else
            EXPECT_EQ(mode_name(r.mode), nullptr) << r.mode;
        // Holds for nameless numbers too: mode 11 must give 0.
        EXPECT_EQ(tune_offset_hz(r.mode), r.offset) << r.mode;
    }
    EXPECT_TRUE(mode_is_cw(MODE_CWL));
    EXPECT_TRUE(mode_is_cw(MODE_CWH));
    EXPECT_FALSE(mode_is_cw(MODE_USB));
}
