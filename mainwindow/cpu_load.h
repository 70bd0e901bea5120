// The program's CPU load in percent of all processors since the last call,
// and the status line that shows it.
#pragma once

#include "platform/proctime/process_times.h"

#include <QString>
#include <ctime>

class CpuLoadMeter {
public:
    struct Clock {
        bool (*process_times)(ProcessTimes &);
        int64_t (*wall_clock)();
        int (*processor_count)();
    };
    CpuLoadMeter();
    explicit CpuLoadMeter(const Clock &clock);

    // 0.0 on the first call, when the times cannot be read, and when no wall
    // time has passed since the previous call.
    double get_cpu_load();

private:
    Clock clock_;
    bool started_ = false;
    int processors_ = 1;
    int64_t wall_ = 0;
    ProcessTimes times_{};
};

// "Tue Dec 15 12:00:05 2026\n : Temp 45.50C CPU:  12.3%" for the status bar.
QString status_line_text(std::time_t utc_seconds, double temperature, double load);
