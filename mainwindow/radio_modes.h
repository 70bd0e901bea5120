// What a mode change and a filter preset send to the DSP channels.
#pragma once

#include "mainwindow/run_control_calls.h"

// Receive-only WFM goes out as FM.
int tx_mode_sent(int tx_mode);
// Every transmitted FM signal, also one chosen as WFM, keeps to 5 kHz.
double tx_fm_deviation(int tx_mode);
// The receive FM deviation after a mode change: 5000 in FM, 75000 in WFM,
// unchanged otherwise.
double rx_fm_deviation(int rx_mode, double current);

// FM and WFM take the deviation and the squelch, AM and SAM the squelch.
void mode_send_squelch(RadioCalls &calls, int ch, int rx_mode, double fm_deviation,
                       int squelch_on, double squelch_level);

struct ModeDspInputs {
    int rx_channel = 0;
    int rx_mode = 0;
    bool tx_enabled = false;
    int tx_channel = 0;
    int tx_mode = 0;
    double fm_deviation = 5000.0;
    int squelch_on = 0;
    double squelch_level = 0.0;
    int volume = 0;
};
// The receive channel is muted while it changes mode.
void mode_send(RadioCalls &calls, const ModeDspInputs &in);
// The transmit channel's mode, and the deviation of the FM modes.
void mode_send_tx(RadioCalls &calls, int tx_channel, int tx_mode);

struct SdrSettings;
// The mode the transmitter takes: VFO A's (the receive mode) with split
// off, VFO B's with split on.
int transmit_mode(const SdrSettings &settings);

// Pass-band of a preset; out-of-range modes and presets use the table's
// fallback preset.
void filter_send(RadioCalls &calls, int rx_channel, int mode, int filter);
