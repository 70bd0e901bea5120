// Twelve receive filter presets per mode: the width on the keypad and the
// pass-band edges in Hz about the demodulated frequency.
#pragma once

#include <QString>
#include <array>

struct FilterEntry {
    int width_hz;  // 0: no caption, the edges still apply
    int low_hz;
    int high_hz;
};

constexpr int kFilterModes = 13;  // RadioMode 0..12
constexpr int kFilterPresetCount = 12;

extern const std::array<std::array<FilterEntry, kFilterPresetCount>, kFilterModes> filter_table;

// The preset of a mode; an index outside the table gives USB's F6.
const FilterEntry &filter_preset(int mode, int filter);

// The keypad caption of a width: " ", "800.0", " 2.7k", "  16k".
QString filter_caption(int width_hz);
