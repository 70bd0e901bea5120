/*
 * Converts between gains in dB and bar positions in tenths: 3.14 dB shows as 31, and 12 dB stops
 * at 100.
 */
#include "dialogs/eq_bars.h"

#include <algorithm>
#include <cmath>

int eq_bar_position(double gain_db)
{
    // NaN and infinity have no position, and casting NaN to int is undefined.
    if (!std::isfinite(gain_db))
        return kEqBarMinimum;
    const double tenths = std::round(gain_db * 10.0);
    return int(std::clamp(tenths, double(kEqBarMinimum), double(kEqBarMaximum)));
}

void eq_store_bars(const int (&bars)[kEqPoints], double (&gains)[kEqPoints])
{
    // With 3.14 stored, bar 31 leaves it alone and bar 32 stores 3.2.
    for (int i = 0; i < kEqPoints; ++i)
        if (bars[i] != eq_bar_position(gains[i]))
            gains[i] = bars[i] / 10.0;
}
