/*
 * Checks the conversions between a bandwidth and a slider position, one way against a table, then
 * there and back.
 */
#include "mainwindow/bandwidth_steps.h"

#include <gtest/gtest.h>

namespace {

TEST(BandwidthSteps, SliderPositionsForBandwidths)
{
    const std::pair<double, int> cases[] = {
        {0.0, 0},    {1.5e6, 0},  {1.5e6 + 1, 10}, {2e6, 10},  {3e6, 20},  {4e6, 30},
        {5e6, 40},   {8e6, 40},   {10e6, 50},      {20e6, 60}, {30e6, 70}, {40e6, 80},
        {50e6, 90},  {50e6 + 1, 100}, {61.44e6, 100}};
    for (const auto &[bandwidth, position] : cases)
        EXPECT_EQ(bandwidth_slider_position(bandwidth), position) << bandwidth;
}

TEST(BandwidthSteps, EveryStepComesBackToItself)
{
    // The bandwidth has to survive the round trip, not the position: 9 gives 1.5e6, whose position
    // is 0, and 0 must give 1.5e6 again.
    for (int value = 0; value <= 100; ++value) {
        const double bandwidth = bandwidth_for_slider(value);
        EXPECT_EQ(bandwidth_for_slider(bandwidth_slider_position(bandwidth)), bandwidth) << value;
    }
    EXPECT_EQ(bandwidth_for_slider(9), 1.5e6);
    EXPECT_EQ(bandwidth_for_slider(10), 2e6);
    EXPECT_EQ(bandwidth_for_slider(95), 50e6);
    EXPECT_EQ(bandwidth_for_slider(100), 50e6);
    EXPECT_EQ(bandwidth_for_slider(-3), 1.5e6);
}

}  // namespace
