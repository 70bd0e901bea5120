// The two VFOs' arithmetic: spans, re-centring and digit steps.
#pragma once

#include "core/frequency_range.h"

struct BandSettings;

struct VfoState {
    double min_hz = 0.0;     // centre - sample rate / 2
    double centre_hz = 0.0;  // the device's tuning
    double max_hz = 0.0;     // centre + sample rate / 2
    double demod_hz = 0.0;   // the VFO frequency
    double offset_hz = 0.0;  // demod - centre, the receive DSP shift
};

// Highest frequency the nine digits (1 GHz .. 10 Hz) can show.
constexpr double kVfoMaxHz = 9999999990.0;
constexpr int kVfoDigits = 9;
constexpr int kRitDigits = 4;

// Rounds to four decimals of a hertz.
double vfo_round(double hz);
void vfo_recentre(VfoState &vfo, double hz, double sample_rate);
// VFO A: re-centres when asked or when hz leaves the span (its edges stay
// inside); otherwise moves only the demodulated frequency. True when it
// re-centred.
bool vfo_a_tune(VfoState &vfo, double hz, bool resync, double sample_rate);

// Step of a digit in Hz; 0 for an index outside the display.
double vfo_digit_step_hz(int digit);
double rit_digit_step_hz(int digit);
// +1 up or -1 down: w +1 or any other non-zero value is up, -1 down, and 0
// follows the marked half (0 upper: up).
int digit_direction(int wheel, int half);
// The frequency `steps` units of the digit up (positive) or down (negative),
// as many as fit: a step that would go below 0 Hz or past the display's
// range, or past an edge of what the radio tunes (`radio`), is not taken;
// from outside the radio's range a step toward it is taken.
double vfo_digit_stepped(double hz, int digit, int steps, const FrequencyRange &radio);
// The offset limited to -9999 .. 9999 Hz.
double rit_digit_stepped(double offset, int digit, int steps);

// The columns of one character cell of an LCD display of `digits` cells in
// a content area of width x height, laid out as the display draws them.
struct LcdCell {
    int left;
    int width;
};
LcdCell lcd_cell(int width, int height, int digits, int cell);
// The display cell that shows a digit: on a VFO display "%9.5f" puts the
// point in the cell after the 1 MHz digit; on the RIT display the sign
// takes the first cell.
int vfo_digit_cell(int digit);
int rit_digit_cell(int digit);

// Stores hz in a band memory when it lies within the memory's receive or
// transmit edges; false when it stayed outside.
bool band_store_rx(BandSettings &band, double hz);
bool band_store_tx(BandSettings &band, double hz);
