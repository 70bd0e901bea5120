// The operating modes: button and label names and the tune tone's offset.
#pragma once

enum RadioMode {
    MODE_LSB = 0,
    MODE_USB = 1,
    MODE_DSB = 2,
    MODE_CWL = 3,
    MODE_CWH = 4,
    MODE_FM = 5,
    MODE_AM = 6,
    MODE_DIGU = 7,
    MODE_SPEC = 8,
    MODE_DIGL = 9,
    MODE_SAM = 10,
    MODE_WFM = 12,
};

// "LSB" .. "WFM"; null for 11 and codes outside the table.
const char *mode_name(int mode);

// The tune tone's offset from the carrier: -1000 Hz on the lower sideband
// modes, +1000 Hz on the upper ones, 0 otherwise.
double tune_offset_hz(int mode);

bool mode_is_cw(int mode);
