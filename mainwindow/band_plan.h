// The band plan that labels each VFO with the segment it lies in, and tells
// whether transmitting is allowed there.
#pragma once

#include <array>

struct BandPlanEntry {
    double low_mhz;   // both edges included
    double high_mhz;
    const char *name;
    bool tx_allowed;
};

constexpr int kBandPlanRows = 361;
extern const std::array<BandPlanEntry, kBandPlanRows> band_plan;

// The first row holding the frequency, or null ("General Coverage").
const BandPlanEntry *band_plan_lookup(double mhz);
