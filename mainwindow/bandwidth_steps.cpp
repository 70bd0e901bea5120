/*
 * Converts between slider values and a rising table of bandwidths; 19 / 10 picks index 1, 2 MHz.
 */
#include "mainwindow/bandwidth_steps.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr double kBandwidths[] = {1.5e6, 2e6, 3e6, 4e6, 8e6, 10e6, 20e6, 30e6, 40e6, 50e6};
constexpr int kSteps = static_cast<int>(std::size(kBandwidths));

}  // namespace

double bandwidth_for_slider(int value)
{
    return kBandwidths[std::clamp(value / 10, 0, kSteps - 1)];
}

int bandwidth_slider_position(double bandwidth)
{
    for (int i = 0; i < kSteps; ++i)
        if (bandwidth <= kBandwidths[i])
            return 10 * i;
    // bandwidth_for_slider clamps this value back to the last step, 50 MHz.
    return 100;
}
