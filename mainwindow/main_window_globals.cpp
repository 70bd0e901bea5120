/*
 * Defines program-wide state with its start values; the four on/off flags are atomic.
 */
#include "mainwindow/main_window_globals.h"

#include <limits>

std::atomic<bool> receiving{true};
std::atomic<bool> cw_keying{false};
std::atomic<bool> rx2_on{false};
std::atomic<bool> diversity_on{false};
int tune_on = 0;
// NaN compares unequal even to itself, so test it with std::isnan.
double device_temperature = std::numeric_limits<double>::quiet_NaN();  // no radio yet
