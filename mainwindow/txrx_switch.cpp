/*
 * Runs the ordered device, DSP and panel calls that take the console from receive to transmit and
 * back, with the tune carrier laid over them. Button presses end in txrx_switch, which picks one
 * of the two sequences. They share the globals sdr_settings, tune_on and receiving besides the
 * caller's TxRxState. The carrier functions act only while tune_on is set, so it must be set
 * before the carrier is put in and cleared after it is taken out.
 */
#include "mainwindow/txrx_switch.h"

#include "core/settings.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/radio_modes.h"

namespace {

constexpr int kPostgenTone = 0;

void to_transmit(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state)
{
    const RxSettings &rx1 = sdr_settings.Rx[0];
    const TxSettings &tx1 = sdr_settings.Tx[0];
    hooks.keyer_cleared();
    hooks.mox_shown(true);
    state.mox_on = 1;
    // Receiver 1 is muted whatever the operator's switch says; state.mute_on is left alone so that
    // to_receive can put it back.
    calls.dsprx_set_mute(rx1.RxChannel, 1);
    for (const RxSettings &rx : sdr_settings.Rx)
        if (rx.RxEnabled)
            calls.dsprx_stop(rx.RxChannel);
    if (!tx1.TxEnabled)
        return;
    hooks.transmitter_keyed(true);
    hooks.tx_display(true);
    calls.dsptx_start(tx1.TxChannel);
    calls.sdrio_set_channel_mode(rx1.RxChannel, 1);
    calls.dsptx_audio_gain(tx1.TxChannel, sdr_settings.MicGain);
    calls.sdrio_set_tx_gain(tx1.TxChannel, tx1.TxGain);
    // Last: the SDR thread takes its transmit branch only once all is set.
    receiving = false;
}

void to_receive(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state)
{
    const RxSettings &rx1 = sdr_settings.Rx[0];
    const TxSettings &tx1 = sdr_settings.Tx[0];
    hooks.mox_shown(false);
    state.mox_on = 0;
    calls.dsprx_set_mute(rx1.RxChannel, state.mute_on);
    // However transmit ends, a tune carrier must not outlive it.
    txrx_tune_tone_off(calls);
    hooks.tune_shown(false);
    // Cleared only now, because txrx_tune_tone_off returns at once when it is 0.
    tune_on = 0;
    if (tx1.TxEnabled) {
        hooks.transmitter_keyed(false);
        calls.dsptx_stop(tx1.TxChannel);
    }
    for (const RxSettings &rx : sdr_settings.Rx)
        if (rx.RxEnabled)
            calls.dsprx_start(rx.RxChannel);
    hooks.tx_display(false);
    calls.sdrio_set_channel_mode(rx1.RxChannel, 0);
    calls.sdrio_set_tx_gain(tx1.TxChannel, 0.0);
    hooks.keyer_cleared();
    // Set last, once the receivers run and the transmit gain is 0.
    receiving = true;
}

}  // namespace

void txrx_tune_carrier(RadioCalls &calls)
{
    if (!tune_on || !sdr_settings.Tx[0].TxEnabled)
        return;
    const int t = sdr_settings.Tx[0].TxChannel;
    // Read anew on each call, so a mode changed while tuning moves the carrier to the new mode's
    // offset.
    const int mode = transmit_mode(sdr_settings);
    const double f = tune_offset_hz(mode);
    calls.dsptx_set_postgen(t, kPostgenTone, 1.0, 1.0, f, f, 1);
    // The carrier goes out through the sideband filter of the CW mode's side.
    if (mode == MODE_CWL)
        calls.dsptx_set_mode(t, MODE_LSB);
    else if (mode == MODE_CWH)
        calls.dsptx_set_mode(t, MODE_USB);
}

void txrx_tune_tone_off(RadioCalls &calls)
{
    if (!tune_on || !sdr_settings.Tx[0].TxEnabled)
        return;
    const int t = sdr_settings.Tx[0].TxChannel;
    calls.dsptx_set_postgen(t, kPostgenTone, 0.0, 0.0, 0.0, 0.0, 0);
    const int mode = transmit_mode(sdr_settings);
    // Undoes the sideband that txrx_tune_carrier put in place of the CW mode; in other modes the
    // transmit mode was not touched.
    if (mode == MODE_CWL || mode == MODE_CWH)
        calls.dsptx_set_mode(t, mode);
}

void txrx_switch(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state, int mode)
{
    if (!state.device_open)
        return;
    // The present state is not compared: asking for the same side twice runs its whole sequence
    // again.
    if (mode == 1)
        to_transmit(calls, hooks, state);
    else if (mode == 0)
        to_receive(calls, hooks, state);
}

void txrx_mox_pressed(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state)
{
    txrx_switch(calls, hooks, state, state.mox_on ? 0 : 1);
}

void txrx_tune_pressed(RadioCalls &calls, TxRxHooks &hooks, TxRxState &state)
{
    if (!state.device_open)
        return;
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (tune_on) {
        // The tone goes before the switch. to_receive calls this function too, but by then tune_on
        // is 0 and that call does nothing.
        txrx_tune_tone_off(calls);
        hooks.tune_shown(false);
        tune_on = 0;
        txrx_switch(calls, hooks, state, 0);
        return;
    }
    hooks.tune_shown(true);
    tune_on = 1;
    if (!tx1.TxEnabled)
        return;
    hooks.transmitter_keyed(true);
    // Needs tune_on already set, and comes before the switch so that the tone is in place when the
    // transmit channel starts.
    txrx_tune_carrier(calls);
    txrx_switch(calls, hooks, state, 1);
}
