// The band memories' frequencies as the load checks them: the receive and
// transmit frequencies must be ones the radio tunes, each start and end edge
// a frequency, with the start below the end. A memory that fails takes its
// band's default frequencies.
#pragma once

#include "core/frequency_range.h"
#include "core/settings.h"
#include "core/settings_keys.h"

#include <QString>
#include <QStringList>
#include <vector>

// The six frequencies of a band memory, in Hz.
struct BandFrequencies {
    double rx_start = 0, rx_end = 0, rx = 0;
    double tx_start = 0, tx_end = 0, tx = 0;
    bool operator==(const BandFrequencies &) const = default;
};

BandFrequencies band_frequencies(const BandSettings &band);

// The default frequencies of band memory `band` (0 .. kNumBands - 1), as the
// settings table gives them.
BandFrequencies band_default_frequencies(int band);

// Why a memory with these frequencies cannot be used on a radio that tunes
// `range` ("RxFrequency=-3800000 is outside what this radio tunes (0 to
// 61440000 Hz)"); empty when it can. A frequency need not lie inside its
// band's edges: leaving a band stores where VFO A was, wherever that is.
// The edges are never sent to the radio, so an edge beyond the radio's reach
// is kept.
QString band_frequencies_flaw(const BandFrequencies &f, const FrequencyRange &range);

// Checks every band memory of `settings` after the load, `keys` being its
// settings table: a memory that fails takes its band's default frequencies
// (logged, its keys marked in `fell_back`), and the returned list names each
// for the operator. A memory that already holds the defaults is left as it
// is and not named, even where the radio cannot tune them (a band out of
// its reach).
QStringList band_memories_check(SdrSettings &settings, const std::vector<SettingsKey> &keys,
                                const FrequencyRange &range, std::vector<bool> &fell_back);
