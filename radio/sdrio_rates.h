// The sample rates each radio family streams at, for the settings load: a
// rate the radio cannot run at is otherwise taken as if it could, the radio
// runs at one of its own and every tone comes out shifted.
#pragma once

#include "core/settings_keys.h"

#include <vector>

// The family's receive or transmit rates; empty for a family that takes any
// rate it is given (or tells its own through its vendor library).
std::vector<double> sdrio_family_rates(int type, KeyRates direction);

// The rates of the radio the settings choose (its device name, else its
// device type): what settings_load checks the marked sample rates against.
std::vector<double> sdrio_settings_rates(const SdrSettings &settings, KeyRates direction);
