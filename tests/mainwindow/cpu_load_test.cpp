#include "mainwindow/cpu_load.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A scripted clock: wall and process times the test moves by hand.
struct FakeClock {
    static inline int64_t wall = 0;
    static inline ProcessTimes times{};
    static inline bool readable = true;
    static bool process_times(ProcessTimes &t)
    {
        t = times;
        return readable;
    }
    static int64_t wall_clock() { return wall; }
    static int processors() { return 4; }
};

TEST(CpuLoad, ShareOfAllProcessorsSinceThePreviousCall)
{
    FakeClock::wall = 1000;
    FakeClock::times = {0, 0};
    FakeClock::readable = true;
    CpuLoadMeter meter({FakeClock::process_times, FakeClock::wall_clock, FakeClock::processors});
    EXPECT_DOUBLE_EQ(meter.get_cpu_load(), 0.0);
    // One of four processors busy for a second: 25 %.
    FakeClock::wall += 10000000;
    FakeClock::times = {2000000, 8000000};
    EXPECT_DOUBLE_EQ(meter.get_cpu_load(), 25.0);
    // No time passed: no division by zero.
    EXPECT_DOUBLE_EQ(meter.get_cpu_load(), 0.0);
    // A failed read shows 0 and keeps the references.
    FakeClock::readable = false;
    FakeClock::wall += 10000000;
    EXPECT_DOUBLE_EQ(meter.get_cpu_load(), 0.0);
    FakeClock::readable = true;
    FakeClock::times = {2000000, 12000000};
    EXPECT_DOUBLE_EQ(meter.get_cpu_load(), 10.0);  // 0.4 s over the second since the last good read
}

TEST(CpuLoad, RealProcessTimesGiveAFigure)
{
    CpuLoadMeter meter;
    meter.get_cpu_load();
    volatile double x = 0;
    for (int i = 0; i < 20000000; ++i)
        x = x + i;
    const double load = meter.get_cpu_load();
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);
}

TEST(StatusLine, TimeTemperatureAndLoad)
{
    // Tuesday 15 December 2026, 12:00:05 UTC.
    EXPECT_EQ(status_line_text(1797336005, 45.5, 12.3), "Tue Dec 15 12:00:05 2026\n : Temp 45.50C CPU:  12.3%");
    EXPECT_EQ(status_line_text(1797336005, 0.0, 0.0), "Tue Dec 15 12:00:05 2026\n : Temp 0.00C CPU:   0.0%");
    EXPECT_EQ(status_line_text(1797336005, NAN, 1.0), "Tue Dec 15 12:00:05 2026\n : Temp --.--C CPU:   1.0%");
}

}  // namespace
