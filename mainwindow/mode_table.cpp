/*
 * Looks up a mode's label and tune offset in one table, where a code outside it gives null or 0.
 */
#include "mainwindow/mode_table.h"

#include <array>

namespace {

struct ModeRow {
    const char *name;
    double tune_offset_hz;
};

// The position is the mode code, so the null row holds slot 11 and WFM lands on 12.
const std::array<ModeRow, 13> kModes = {{
    {"LSB", -1000}, {"USB", 1000}, {"DSB", 1000}, {"CWL", -1000}, {"CWH", 1000}, {"FM", 0}, {"AM", 0},
    {"DIGU", 1000}, {"SPEC", 0}, {"DIGL", -1000}, {"SAM", 0}, {nullptr, 0}, {"WFM", 0},
}};

const ModeRow *row(int mode)
{
    return mode >= 0 && mode < static_cast<int>(kModes.size()) ? &kModes[mode] : nullptr;
}

}  // namespace

const char *mode_name(int mode)
{
    const ModeRow *r = row(mode);
    return r ? r->name : nullptr;
}

double tune_offset_hz(int mode)
{
    const ModeRow *r = row(mode);
    return r ? r->tune_offset_hz : 0.0;
}

bool mode_is_cw(int mode) { return mode == MODE_CWL || mode == MODE_CWH; }
