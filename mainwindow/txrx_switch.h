// Switching between receive and transmit (MOX, CAT) and the tune carrier:
// the order of device and DSP calls, with the front panel's looks reached
// through TxRxHooks.
#pragma once

#include "mainwindow/run_control_calls.h"

class TxRxHooks {
public:
    virtual ~TxRxHooks() = default;
    // No CW memory lit and the keyer's queue emptied.
    virtual void keyer_cleared() = 0;
    virtual void mox_shown(bool on) = 0;
    virtual void tune_shown(bool on) = 0;
    // The transmitter indicator: red while keyed, green otherwise.
    virtual void transmitter_keyed(bool keyed) = 0;
    // The panadapter shows the transmit analyzer.
    virtual void tx_display(bool on) = 0;
};

struct TxRxState {
    bool device_open = false;
    int mox_on = 0;
    int mute_on = 0;  // the operator's MUTE switch, restored on receive
};

// 1 transmit, 0 receive; any other value, or a closed device, does nothing.
void txrx_switch(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state, int mode);
void txrx_mox_pressed(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state);
void txrx_tune_pressed(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state);
// Puts the tune carrier for the transmit mode now in force into the
// transmit chain: the tone at the mode's offset and, in the CW modes, the
// sideband of the mode's side. Nothing when tune is off, so every resend
// of the transmit mode can call it and the carrier stays while tuning.
void txrx_tune_carrier(RadioCalls &calls);
// Ends the tune carrier in the transmit chain: post-generator off and, in
// the CW modes, the CW transmit mode back. Nothing when tune is off.
void txrx_tune_tone_off(RadioCalls &calls);
