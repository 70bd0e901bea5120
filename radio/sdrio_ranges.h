// The frequencies each radio family can tune, for every place that takes a
// frequency from outside (CAT, the VFO's wheel and digits, the band
// memories): a frequency beyond them would be shown and kept while the radio
// stays where it was, or refuses to start.
#pragma once

#include "core/frequency_range.h"
#include "core/settings.h"

// The settings load checks band memories against it without the device layer.
using SdrioFrequencyRange = FrequencyRange;

// The widest range the family's radios tune, in Hz.
SdrioFrequencyRange sdrio_family_frequency_range(int type);

// The range of the radio the settings choose (its device name, else its
// device type), as sdrio_settings_rates chooses it.
SdrioFrequencyRange sdrio_settings_frequency_range(const SdrSettings &settings);
