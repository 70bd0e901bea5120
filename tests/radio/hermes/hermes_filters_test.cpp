// The Alex filters the driver chooses, walked over every row of the band
// plan: exactly one high-pass and one low-pass filter, the low-pass one the
// lowest whose edge is at or above the frequency, so no harmonic of the
// transmitter passes a wider filter than it needs.
#include "mainwindow/band_plan.h"
#include "radio/drivers/hermes_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t kLowPassBits[] = {0x08, 0x04, 0x02, 0x01, 0x40, 0x20, 0x10};
constexpr uint8_t kHighPassBits = 0x7F;  // bits 0-6: five filters, bypass, 6 m LNA

void check(double hz)
{
    const hermes_filters f = hermes_filters_for(hz);
    ASSERT_EQ(__builtin_popcount(f.high_pass), 1) << hz;
    ASSERT_EQ(f.high_pass & ~kHighPassBits, 0) << hz;
    ASSERT_EQ(__builtin_popcount(f.low_pass), 1) << hz;
    const double edge = hermes_low_pass_edge(f.low_pass);
    const double top = hermes_low_pass_edge(0x10);
    if (hz > top) {
        EXPECT_EQ(f.low_pass, 0x10) << hz;  // beyond every filter: the highest one
        return;
    }
    EXPECT_GE(edge, hz) << hz;
    for (uint8_t other : kLowPassBits) {
        const double e = hermes_low_pass_edge(other);
        if (other != f.low_pass && e >= hz) {
            EXPECT_GT(e, edge) << hz << ": a lower filter would do";
        }
    }
}

TEST(HermesFilters, EveryBandOfTheBandPlanGetsOneFilterEachWay)
{
    for (const BandPlanEntry &row : band_plan) {
        check(row.low_mhz * 1e6);
        check(row.high_mhz * 1e6);
        check((row.low_mhz + row.high_mhz) / 2 * 1e6);
    }
    for (double hz : {0.0, 1.0e6, 2.0e6, 2.0000001e6, 54e6, 54.1e6, 4294967295.0})
        check(hz);
}

TEST(HermesFilters, HighPassFiltersByBand)
{
    const struct { double mhz; uint8_t bit; } cases[] = {
        {0.5, 0x20}, {1.8, 0x10}, {3.6, 0x10}, {7.1, 0x08}, {10.1, 0x04}, {14.2, 0x01},
        {18.1, 0x01}, {21.2, 0x02}, {28.5, 0x02}, {50.1, 0x40},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hermes_filters_for(c.mhz * 1e6).high_pass, c.bit) << c.mhz;
}

}  // namespace
