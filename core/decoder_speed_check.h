// The CW speed bounds as the load checks them together: each is checked
// alone as it is read, but a lowest speed above the highest would turn the
// decoder's speed window and the keyer's speed control inside out.
#pragma once

#include "core/settings.h"
#include "core/settings_keys.h"

#include <QString>
#include <vector>

// When DecoderMinSpeed lies above DecoderMaxSpeed both take their defaults
// (logged, marked in `fell_back`, `keys` being the settings table of
// `settings`), and the returned text names them for the operator; empty when
// the bounds are in order.
QString decoder_speeds_check(SdrSettings &settings, const std::vector<SettingsKey> &keys,
                             std::vector<bool> &fell_back);
