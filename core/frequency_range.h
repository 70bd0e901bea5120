// The frequencies a radio tunes, in Hz: what a frequency taken from outside
// (a settings file, the VFO's digits, CAT) is checked against before the
// panel shows it or the radio is told.
#pragma once

#include <limits>

struct FrequencyRange {
    double lowest = 0;
    double highest = 0;
    bool contains(double hz) const { return hz >= lowest && hz <= highest; }
};

// Every frequency there is: what is checked when no radio's range is known.
constexpr FrequencyRange kAnyFrequency{0, std::numeric_limits<double>::infinity()};
