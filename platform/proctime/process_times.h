// Process and system times for the CPU-load figure of the status line, in
// 100-nanosecond units as the status line's arithmetic expects.
#pragma once

#include <cstdint>

struct ProcessTimes {
    int64_t kernel;  // 100 ns units
    int64_t user;
};

// The calling process's kernel and user times; false when they cannot be read.
bool platform_process_times(ProcessTimes &times);

// Wall-clock time in 100 ns units.
int64_t platform_wall_clock();

// Processors available to the program (at least 1).
int platform_processor_count();
