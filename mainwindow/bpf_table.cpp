/*
 * Picks a filter by the first upper limit above the frequency, so the limits must stay in rising
 * order.
 */
#include "mainwindow/bpf_table.h"

#include <array>

namespace {

struct BpfThreshold {
    double below_mhz;
    int filter;
};

const std::array<BpfThreshold, 9> kThresholds = {{
    {2.65, 1}, {5.25, 2}, {8.5, 3}, {12, 4}, {16, 5}, {19.5, 6}, {22.5, 7}, {26, 8}, {39.5, 9},
}};

}  // namespace

int bpf_filter_for(double frequency_hz)
{
    const double mhz = frequency_hz / 1e6;
    // Limits are exclusive: exactly 8.5 MHz gives filter 4.
    for (const BpfThreshold &t : kThresholds)
        if (mhz < t.below_mhz)
            return t.filter;
    return 0;
}
