// Bar positions of the equaliser gains and the numbers the dialogs' fields take.
#include "dialogs/eq_bars.h"
#include "dialogs/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(EqBars, PositionIsTheNearestTenthWithinTheBars)
{
    // Ten positions per unit of gain: 1.74 is 17.4 and gives 17, while 1.75 is 17.5 and gives 18.
    // Finite gains beyond the bars stop at 0 or 100, but NaN and infinity both give 0.
    const std::pair<double, int> cases[] = {
        {0.0, 0},   {1.0, 10}, {1.7, 17},  {1.74, 17}, {1.75, 18}, {2.5, 25}, {9.96, 100},
        {10.0, 100}, {12.0, 100}, {-0.04, 0}, {-3.0, 0}, {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0}};
    for (const auto &[gain, bar] : cases)
        EXPECT_EQ(eq_bar_position(gain), bar) << gain;
}

TEST(EqBars, OnlyBarsThatMovedRewriteTheirGains)
{
    double gains[kEqPoints] = {1.7, 1.75, -3.0, 12.0, 0.0, 0.05, 9.99, 1.0};
    // Bar 18 is where 1.75 already stands, so that gain is not rounded to 1.8, and 12.0 keeps its
    // value at bar 100. The bars at 55 and 0 differ from their gains' positions and store 5.5 and
    // 0.0.
    const int bars[kEqPoints] = {17, 18, 0, 100, 55, 1, 100, 0};
    eq_store_bars(bars, gains);
    const double expected[kEqPoints] = {1.7, 1.75, -3.0, 12.0, 5.5, 0.05, 9.99, 0.0};
    for (int i = 0; i < kEqPoints; ++i)
        EXPECT_EQ(gains[i], expected[i]) << i;
}

TEST(NumberText, TakesDecimalNumbersWithinTheRangeOnly)
{
    // Both ends of the range count as inside, and spaces around the number are ignored.
    const std::pair<const char *, bool> cases[] = {
        {"0.5", true},  {" 0.5 ", true}, {"1", true},    {"0", true},    {"1e-5", true},
        {"1.0001", false}, {"-0.0001", false}, {"abc", false}, {"", false}, {"0,5", false},
        {"nan", false}, {"inf", false},  {"0.5x", false}};
    for (const auto &[text, taken] : cases)
        EXPECT_EQ(number_in_range(text, 0.0, 1.0).has_value(), taken) << text;
    EXPECT_EQ(number_in_range(" 0.25", 0.0, 1.0), 0.25);
}

TEST(NumberText, WholeNumbersFitAnInt)
{
    EXPECT_EQ(whole_number(" 42 "), 42);
    EXPECT_EQ(whole_number("-7"), -7);
    // 99999999999 is all digits but too large for a 32-bit int.
    for (const char *text : {"", "4.0", "0x10", "ab", "99999999999", "1 2"})
        EXPECT_FALSE(whole_number(text).has_value()) << text;
}

}  // namespace
