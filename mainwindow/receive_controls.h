// The receive-DSP switches, the level sliders, the virtual audio cable and
// the recording switch of the front panel: which DSP operation each control
// reaches, and when.
#pragma once

#include "mainwindow/run_control_calls.h"

struct ReceiveSwitches {
    int nr_on = 0;
    int nr2_on = 0;
    int anf_on = 0;
    int nb1_on = 0;
    int nb2_on = 0;
    int snb_on = 0;
    int binaural_on = 0;
    int mute_on = 0;
};

// One switch button: its slot, the member it flips, the receive DSP
// operation that takes the new state, and whether the receiver attribute
// label names it.
struct ReceiveSwitchRow {
    const char *slot;
    const char *button;
    int ReceiveSwitches::*member;
    int (RadioCalls::*send)(int ch, int on);
    bool attribute;
};
extern const ReceiveSwitchRow receive_switch_rows[8];
// The row of a button's slot; null for any other name.
const ReceiveSwitchRow *receive_switch_row(const char *slot);
// Flips the switch and, while the device is open, hands the new state to
// RX1's channel; a closed device takes it when its channel opens. Returns
// the new state.
int receive_switch_press(const ReceiveSwitchRow &row, ReceiveSwitches &s, RadioCalls &calls,
                         bool device_open);

// One level slider: the setting it writes, the DSP operation that takes the
// level, and whether that waits for the radio to run.
struct LevelSliderRow {
    const char *slot;
    const char *slider;
    int &(*setting)();
    int (RadioCalls::*send)(int ch, int percent);
    bool transmit;      // TX1's channel, else RX1's
    bool only_running;  // otherwise sent at any time
};
extern const LevelSliderRow level_slider_rows[5];
const LevelSliderRow *level_slider_row(const char *slot);
void level_slider_moved(const LevelSliderRow &row, RadioCalls &calls, bool running, int value);

// The VAC button: off closes both sides; on opens each side its options
// enable and lights only when every open succeeded; a side that opened is
// closed again when the other failed. Returns the new state.
int vac_pressed(RadioCalls &calls, int vac_on);

// The REC button: off ends the recording (its header then holds the sizes)
// whatever the device does; on starts it while the device is open, or arms
// it for the next start. A start that fails leaves the switch off and puts
// its status in `failure` (0 otherwise). Returns the new state.
int record_pressed(RadioCalls &calls, bool device_open, int record_on, int *failure = nullptr);
