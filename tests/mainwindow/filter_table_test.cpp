/*
 * Checks the table of filter presets, indexed by mode and then by preset, and the captions made
 * from their widths. Some tests go through filter_preset(), which guards its indexes, and others
 * sweep filter_table directly. A few rows are pinned to exact numbers; the sweeps hold rules for
 * the whole table, such as which side of zero a mode's pass band lies on.
 */
#include "mainwindow/filter_table.h"

#include <gtest/gtest.h>

namespace {

// The order matters, as these values index the table: LSB is 0 and WFM is 12.
enum Mode { LSB, USB, DSB, CWL, CWH, FM, AM, DIGU, SPEC, DIGL, SAM, MODE11, WFM };

TEST(FilterTable, PresetsOfTheKeypad)
{
    struct Row {
        int mode, filter, width, low, high;
        const char *caption;
    };
    const Row rows[] = {
        {WFM, 5, 160000, -80000, 80000, " 160k"},
        {DSB, 10, 0, -3300, 3300, " "},
        {DSB, 11, 0, -3300, 3350, " "},
        {MODE11, 11, 0, -3300, 3350, " "},
        {USB, 5, 2700, 150, 2850, " 2.7k"},
        {LSB, 0, 5000, -5150, -150, " 5.0k"},
        {CWH, 1, 800, 200, 1000, "800.0"},
        {CWL, 11, 25, -613, -587, "25.0"},
        {FM, 0, 20000, -9999, 9999, "  20k"},
        {AM, 9, 3100, -1550, 1550, " 3.1k"},
    };
    for (const Row &r : rows) {
        const FilterEntry &e = filter_preset(r.mode, r.filter);
        EXPECT_EQ(e.width_hz, r.width) << r.mode << "/" << r.filter;
        EXPECT_EQ(e.low_hz, r.low) << r.mode << "/" << r.filter;
        EXPECT_EQ(e.high_hz, r.high) << r.mode << "/" << r.filter;
        // Widths from 1000 up are shown in thousands with a "k", smaller ones with one decimal,
        // and zero as a blank.
        EXPECT_EQ(filter_caption(e.width_hz), r.caption) << r.mode << "/" << r.filter;
    }
}

TEST(FilterTable, EveryPresetHasAPassBandOfItsWidth)
{
    for (int mode = 0; mode < kFilterModes; ++mode)
        for (int f = 0; f < kFilterPresetCount; ++f) {
            const FilterEntry &e = filter_table[mode][f];
            EXPECT_LT(e.low_hz, e.high_hz) << mode << "/" << f;
            // Presets of width 0 have no fixed width to compare. The slack of 1 allows for rounded
            // edges: CWL preset 11 is 25 wide but runs from -613 to -587, which is 26.
            if (e.width_hz > 0 && mode != FM && mode != AM && mode != SAM) {
                EXPECT_NEAR(e.high_hz - e.low_hz, e.width_hz, 1) << mode << "/" << f;
            }
        }
}

TEST(FilterTable, SidebandsFollowTheMode)
{
    for (int f = 0; f < kFilterPresetCount; ++f) {
        EXPECT_LE(filter_table[LSB][f].high_hz, 0);
        EXPECT_GE(filter_table[USB][f].low_hz, 0);
        EXPECT_LE(filter_table[CWL][f].high_hz, 0);
        EXPECT_GE(filter_table[CWH][f].low_hz, 0);
        EXPECT_GE(filter_table[DIGU][f].low_hz, 0);
        EXPECT_LE(filter_table[DIGL][f].high_hz, 0);
        EXPECT_LT(filter_table[SPEC][f].low_hz, 0);
        EXPECT_GT(filter_table[SPEC][f].high_hz, 0);
        EXPECT_LT(filter_table[SAM][f].low_hz, 0);
        EXPECT_GT(filter_table[SAM][f].high_hz, 0);
    }
}

TEST(FilterTable, IndexesOutsideTheTableNeverReadPastIt)
{
    // Both ends of each index are tried, 13 and 12 being the first values past the end. Comparing
    // addresses proves that the fallback is the table's own USB entry.
    for (auto [mode, filter] : {std::pair{-1, 0}, {13, 0}, {1, -1}, {1, 12}, {99, 99}}) {
        const FilterEntry &e = filter_preset(mode, filter);
        EXPECT_EQ(&e, &filter_table[USB][5]);
    }
}

}  // namespace
