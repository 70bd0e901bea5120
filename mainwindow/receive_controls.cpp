/*
 * Carries front panel controls to the DSP through two tables and two button functions. A slot name
 * finds its row, and the row's member pointers say which state to change and which RadioCalls
 * operation receives it. Switch and slider values are stored before the device or running state is
 * checked, so a change made while the radio is off is kept. The cable and recording functions
 * store no state: the caller passes in the current one and keeps the one returned.
 */
#include "mainwindow/receive_controls.h"

#include "core/settings.h"

#include <QDebug>

#include <cstring>

const ReceiveSwitchRow receive_switch_rows[8] = {
    {"NR_ButtonPressed", "NR_Button", &ReceiveSwitches::nr_on, &RadioCalls::dsprx_set_nr, true},
    {"NR2_ButtonPressed", "NR2_Button", &ReceiveSwitches::nr2_on, &RadioCalls::dsprx_set_nr2, true},
    {"ANF_ButtonPressed", "ANF_Button", &ReceiveSwitches::anf_on, &RadioCalls::dsprx_set_anf, true},
    {"NB1_ButtonPressed", "NB1_Button", &ReceiveSwitches::nb1_on, &RadioCalls::dsprx_set_nb1, true},
    {"NB2_ButtonPressed", "NB2_Button", &ReceiveSwitches::nb2_on, &RadioCalls::dsprx_set_nb2, true},
    {"SNB_ButtonPressed", "SNB_Button", &ReceiveSwitches::snb_on, &RadioCalls::dsprx_set_snb, true},
    {"BIN_ButtonPressed", "BIN_Button", &ReceiveSwitches::binaural_on, &RadioCalls::dsprx_set_binaural, false},
    {"MuteButtonPressed", "MuteButton", &ReceiveSwitches::mute_on, &RadioCalls::dsprx_set_mute, false},
};

// Compares the text of the names, not the pointers, in a linear search over the eight rows.
const ReceiveSwitchRow *receive_switch_row(const char *slot)
{
    for (const ReceiveSwitchRow &row : receive_switch_rows)
        if (std::strcmp(row.slot, slot) == 0)
            return &row;
    return nullptr;
}

int receive_switch_press(const ReceiveSwitchRow &row, ReceiveSwitches &s, RadioCalls &calls,
                         bool device_open)
{
    int &on = s.*row.member;
    // Any nonzero state counts as on and goes to 0; only 0 goes to 1.
    on = on ? 0 : 1;
    if (device_open)
        (calls.*row.send)(sdr_settings.Rx[0].RxChannel, on);
    return on;
}

namespace {

int &volume() { return sdr_settings.Volume; }
int &mic_gain() { return sdr_settings.MicGain; }
int &mon_gain() { return sdr_settings.MonGain; }
// Receive audio leaves through the cable's output and transmit audio enters by its input, hence
// the crossed names.
int &rx_vac_gain() { return digio_options.AudioOutGain; }
int &tx_vac_gain() { return digio_options.AudioInGain; }

}  // namespace

// The two flags are transmit, then only_running. The monitor gain is the one row sent even while
// the radio is stopped.
const LevelSliderRow level_slider_rows[5] = {
    {"VolGainValueChanged", "VolGainSlider", volume, &RadioCalls::dsprx_set_panel_gain, false, true},
    {"MicGainValueChanged", "MicGainSlider", mic_gain, &RadioCalls::dsptx_audio_gain, true, true},
    {"MonGainValueChanged", "MonGainSlider", mon_gain, &RadioCalls::dsptx_mon_gain, true, false},
    {"RxVacGainValueChanged", "RxVacGainSlider", rx_vac_gain, &RadioCalls::dsprx_vac_gain, false, true},
    {"TxVacGainValueChanged", "TxVacGainSlider", tx_vac_gain, &RadioCalls::dsptx_vac_gain, true, true},
};

const LevelSliderRow *level_slider_row(const char *slot)
{
    for (const LevelSliderRow &row : level_slider_rows)
        if (std::strcmp(row.slot, slot) == 0)
            return &row;
    return nullptr;
}

void level_slider_moved(const LevelSliderRow &row, RadioCalls &calls, bool running, int value)
{
    // setting() returns a reference, so this writes straight into the global settings, also when
    // the send below is skipped.
    row.setting() = value;
    if (row.only_running && !running)
        return;
    const int ch = row.transmit ? sdr_settings.Tx[0].TxChannel : sdr_settings.Rx[0].RxChannel;
    (calls.*row.send)(ch, value);
}

int vac_pressed(RadioCalls &calls, int vac_on)
{
    const RxSettings &rx1 = sdr_settings.Rx[0];
    const TxSettings &tx1 = sdr_settings.Tx[0];
    const DigioOptions &o = digio_options;
    // Switching off closes both sides whatever the options say now, since they may have changed
    // after the cable was opened.
    if (vac_on) {
        calls.dsprx_vac_close(rx1.RxChannel);
        calls.dsptx_vac_close(tx1.TxChannel);
        return 0;
    }
    bool rx_open = false;
    bool tx_open = false;
    bool failed = false;
    if (o.AudioOutEnabled) {
        rx_open = calls.dsprx_vac_open(rx1.RxChannel, o.AudioOutDevice, o.AudioNumChannels,
                                       rx1.RxAudioSamples, o.AudioSampleRate) == 0;
        failed = !rx_open;
    }
    // A failed receive side ends the attempt here; a receive side that is merely disabled does
    // not.
    if (o.AudioInEnabled && !failed) {
        tx_open = calls.dsptx_vac_open(tx1.TxChannel, o.AudioInDevice, o.AudioNumChannels,
                                       tx1.TxAudioSamples, o.AudioSampleRate) == 0;
        failed = !tx_open;
    }
    // With both sides disabled nothing opened and nothing failed, so the button stays off without
    // a warning.
    if (failed || (!rx_open && !tx_open)) {
        // Only the receive side can need closing: transmit is tried last, so once it has opened
        // nothing is left to fail.
        if (rx_open)
            calls.dsprx_vac_close(rx1.RxChannel);
        if (failed)
            qWarning("The virtual audio cable did not open; VAC stays off");
        return 0;
    }
    // The gains go out after both opens are settled, and only to a side that opened.
    if (rx_open)
        calls.dsprx_vac_gain(rx1.RxChannel, o.AudioOutGain);
    if (tx_open)
        calls.dsptx_vac_gain(tx1.TxChannel, o.AudioInGain);
    return 1;
}

int record_pressed(RadioCalls &calls, bool device_open, int record_on, int *failure)
{
    const int ch = sdr_settings.Rx[0].RxChannel;
    // Cleared before any return, so the caller never reads a status left from an earlier press.
    if (failure)
        *failure = 0;
    if (record_on) {
        calls.dsprx_record_stop(ch);
        return 0;
    }
    // Armed only: the switch reads on, but no recording has been started by this call.
    if (!device_open)
        return 1;
    if (const int status = calls.dsprx_record_start(ch, "audio.wav"); status != 0) {
        qWarning("The recording \"audio.wav\" could not be started");
        if (failure)
            *failure = status;
        return 0;
    }
    return 1;
}
