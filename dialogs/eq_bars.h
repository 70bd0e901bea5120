// The equaliser bars of the DSP set-up dialog: a bar shows a point's gain in
// tenths of a dB, 0 to 10 dB.
#pragma once

#include "dsp/dsprx.h"

constexpr int kEqBarMinimum = 0;
constexpr int kEqBarMaximum = 100;

// The bar position nearest the gain, within the bars' range.
int eq_bar_position(double gain_db);
// Stores the gain of every bar that no longer shows its point's stored gain;
// a point whose bar still shows it keeps its stored gain exactly.
void eq_store_bars(const int (&bars)[kEqPoints], double (&gains)[kEqPoints]);
