// What the panel does with a frequency the radio cannot take: the words of a
// VFO's digits stopping at the radio's edge, and the band a power-on starts
// on when the panel holds a frequency beyond the radio (the radio was
// changed in the set-up, or the band is out of its reach).
#pragma once

#include "core/frequency_range.h"

#include <QString>

// The status line's word when a step of VFO `vfo` ('A' or 'B') at `hz`
// stopped at an edge of `radio`, the range of the radio named `device`.
QString vfo_edge_note(char vfo, double hz, const FrequencyRange &radio, const char *device);

// The first band memory whose default receive and transmit frequencies
// `radio` tunes; -1 when there is none.
int first_band_within_radio(const FrequencyRange &radio);

// The status line's word when a power-on found `refused_hz`, which `radio`
// cannot tune, and starts at `start_hz` on band `start_band` instead of on
// `band` (the same name: it stayed on the band, at its default).
QString start_retuned_note(const char *device, const FrequencyRange &radio, double refused_hz, const QString &band,
                           const QString &start_band, double start_hz);
