#include "mainwindow/run_control.h"

#include "core/settings.h"
#include "mainwindow/filter_table.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/radio_modes.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/txrx_switch.h"

#include <QDebug>

#include <array>
#include <cstring>
#include <numbers>

namespace {

void copy_name(char (&field)[64], const std::string &text)
{
    std::strncpy(field, text.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// What a start has opened so far, so a failed start can close it again.
struct Opened {
    bool rx_dsp[kNumReceivers] = {};
    bool tx_dsp = false;
    bool device = false;
    bool rx_stream[kNumReceivers] = {};
};

// Returns the armed recording's start status (0 when none was armed).
int open_rx_dsp(RadioCalls &calls, const RxSettings &rx, const RunInputs &in)
{
    const int ch = rx.RxChannel;
    const int mode = sdr_settings.ModeSelect;
    const FilterEntry &preset = filter_preset(mode, sdr_settings.FilterSelect);
    qDebug("Configuring DSP Rx channel (%d)", ch);
    calls.dsprx_open(ch);
    calls.dsprx_create_analyzer(ch);
    calls.dsprx_set_analyzer(ch, in.width, in.height, in.pan, in.zoom, rx.RxWindowType);
    calls.dsprx_reconfig_analyzer(ch, rx.RxDetectorMode, rx.RxAverageMode, rx.RxAverageNum,
                                  rx.RxAverageMult);
    calls.dsprx_set_mode(ch, mode);
    calls.dsprx_set_passband(ch, preset.low_hz, preset.high_hz);
    mode_send_squelch(calls, ch, mode, in.fm_deviation, in.squelch_on, in.squelch_level);
    calls.dsprx_start(ch);
    calls.dsprx_set_panel_gain(ch, sdr_settings.Volume);
    return in.record_on ? calls.dsprx_record_start(ch, "audio.wav") : 0;
}

void open_tx_dsp(RadioCalls &calls, const TxSettings &tx, const RunInputs &in)
{
    const int t = tx.TxChannel;
    qDebug("Configuring DSP Tx channel (%d)", t);
    calls.dsptx_open(t);
    calls.dsptx_set_mode(t, tx_mode_sent(sdr_settings.ModeSelect));
    calls.dsptx_create_analyzer(t);
    calls.dsptx_set_analyzer(t, in.width, in.height, in.pan, in.zoom, tx.TxWindowType);
    calls.dsptx_reconfig_analyzer(t, tx.TxDetectorMode, tx.TxAverageMode, tx.TxAverageNum,
                                  tx.TxAverageMult);
}

void close_rx_dsp(RadioCalls &calls, int ch)
{
    calls.dsprx_stop(ch);
    calls.dsprx_close(ch);
    calls.dsprx_destroy_analyzer(ch);
}

void close_tx_dsp(RadioCalls &calls, int t)
{
    calls.sdrio_set_tx_gain(t, 0.0);
    calls.dsptx_stop(t);
    calls.dsptx_close(t);
    calls.dsptx_destroy_analyzer(t);
}

void undo_start(RadioCalls &calls, RunState &state, const Opened &opened)
{
    int rx_channels[kNumReceivers];
    for (int r = 0; r < kNumReceivers; ++r)
        rx_channels[r] = sdr_settings.Rx[r].RxChannel;
    const int tx_channel = sdr_settings.Tx[0].TxChannel;
    state.device_open = false;
    // Like a stop's, these calls may run on another thread and take what
    // they need with them.
    calls.run_closing([&calls, opened, rx_channels = std::to_array(rx_channels), tx_channel] {
        for (int r = kNumReceivers - 1; r >= 0; --r)
            if (opened.rx_stream[r])
                calls.sdrio_stop_rx_stream(rx_channels[r]);
        if (opened.device)
            calls.sdrio_close(rx_channels[0]);
        if (opened.tx_dsp)
            close_tx_dsp(calls, tx_channel);
        for (int r = 0; r < kNumReceivers; ++r)
            if (opened.rx_dsp[r])
                close_rx_dsp(calls, rx_channels[r]);
    });
}

}  // namespace

bool run_start(RadioCalls &calls, RunHooks &hooks, RunState &state, const RunInputs &in)
{
    if (state.running)
        return true;
    if (!sdr_thread_sizes_fit()) {
        qWarning("Block sizes exceed the SDR thread's %d-sample buffers; radio not started",
                 kSdrThreadMaxBlock);
        return false;
    }
    Opened opened;
    TxSettings &tx1 = sdr_settings.Tx[0];
    state.record_status = 0;
    for (int r = 0; r < kNumReceivers; ++r) {
        if (!sdr_settings.Rx[r].RxEnabled)
            continue;
        if (const int status = open_rx_dsp(calls, sdr_settings.Rx[r], in))
            state.record_status = status;
        opened.rx_dsp[r] = true;
    }
    if (tx1.TxEnabled) {
        open_tx_dsp(calls, tx1, in);
        opened.tx_dsp = true;
    }

    const int ch1 = sdr_settings.Rx[0].RxChannel;
    bool ok = calls.sdrio_open(ch1, sdr_settings.DeviceName, sdr_settings.DeviceArgs) == 0;
    if (ok) {
        calls.sdrio_gpio_config(ch1);
        state.device_open = true;
        opened.device = true;
    }
    for (int r = 0; r < kNumReceivers && ok; ++r) {
        RxSettings &rx = sdr_settings.Rx[r];
        // Diversity left on from the last run needs the second stream even
        // when RX2 is not enabled, as the DIV button starts it.
        if (!rx.RxEnabled && !(r == 1 && diversity_on))
            continue;
        const int ch = rx.RxChannel;
        const bool configured = calls.sdrio_rx_config(ch, rx.RxFrequency, rx.RxSampleRate,
                                                      rx.RxBandwidth, rx.RxGain, rx.RxAgc) == 0;
        copy_name(rx.RxAntennaName, in.rx_antenna);
        if (configured)
            calls.sdrio_set_rx_antenna(ch, rx.RxAntennaName);
        else if (r == 0)
            ok = false;
        if (ok && (r == 0 || diversity_on)) {
            ok = calls.sdrio_start_rx_stream(ch, kStreamMaxSamples) == 0;
            opened.rx_stream[r] = ok;
        }
    }
    if (ok && tx1.TxEnabled) {
        const int t = tx1.TxChannel;
        const bool configured = calls.sdrio_tx_config(t, tx1.TxFrequency, tx1.TxSampleRate,
                                                      tx1.TxBandwidth, 0.0) == 0;
        copy_name(tx1.TxAntennaName, in.tx_antenna);
        if (configured)
            calls.sdrio_set_tx_antenna(t, tx1.TxAntennaName);
        ok = calls.sdrio_start_tx_stream(t, kStreamMaxSamples) == 0;
    }
    if (!ok) {
        qWarning("The radio did not start; closing what was opened");
        undo_start(calls, state, opened);
        return false;
    }
    hooks.radio_started();
    hooks.start_workers();
    state.running = true;
    return true;
}

bool run_stop(RadioCalls &calls, RunHooks &hooks, RunState &state)
{
    if (!state.running)
        return true;
    const int ch1 = sdr_settings.Rx[0].RxChannel;
    const TxSettings &tx1 = sdr_settings.Tx[0];
    if (!receiving) {
        // Back to receive first, so the next start is not left keyed.
        calls.dsprx_set_mute(ch1, 0);
        txrx_tune_tone_off(calls);
        tune_on = 0;
        if (tx1.TxEnabled)
            calls.dsptx_stop(tx1.TxChannel);
        calls.sdrio_set_channel_mode(ch1, 0);
        calls.sdrio_set_tx_gain(tx1.TxChannel, 0.0);
        receiving = true;
        hooks.returned_to_receive();
    }
    if (!hooks.stop_workers()) {
        qWarning("The SDR thread did not stop; the device and DSP channels stay open");
        return false;
    }
    // A recording ends with the run, so its header holds the sizes and the
    // next start records anew.
    calls.dsprx_record_stop(ch1);
    // The closing calls may run on another thread: they take their channels
    // with them instead of reading the settings there.
    int rx_channels[kNumReceivers];
    for (int r = 0; r < kNumReceivers; ++r)
        rx_channels[r] = sdr_settings.Rx[r].RxEnabled ? sdr_settings.Rx[r].RxChannel : -1;
    const int tx_channel = tx1.TxEnabled ? tx1.TxChannel : -1;
    state.device_open = false;
    state.running = false;
    calls.run_closing([&calls, rx_channels = std::to_array(rx_channels), tx_channel, ch1] {
        for (const int ch : rx_channels)
            if (ch >= 0)
                close_rx_dsp(calls, ch);
        if (tx_channel >= 0)
            close_tx_dsp(calls, tx_channel);
        calls.sdrio_stop_rx_stream(ch1);
        calls.sdrio_close(ch1);
    });
    hooks.radio_stopped();
    return true;
}

void run_rx2_button(RadioCalls &calls, RunHooks &hooks, double vfo_b_demod_hz)
{
    const int ch2 = sdr_settings.Rx[1].RxChannel;
    if (rx2_on) {
        calls.sdrio_stop_rx_stream(ch2);
        rx2_on = false;
        hooks.rx2_shown(false);
        return;
    }
    if (diversity_on) {
        calls.sdrio_stop_rx_stream(ch2);
        diversity_on = false;
        hooks.diversity_shown(false);
    }
    calls.sdrio_set_rx_frequency(ch2, vfo_b_demod_hz);
    if (calls.sdrio_start_rx_stream(ch2, kStreamMaxSamples) == 0) {
        rx2_on = true;
        hooks.rx2_shown(true);
    }
}

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

void run_diversity_button(RadioCalls &calls, RunHooks &hooks, const RunState &state,
                          double vfo_a_demod_hz, const DiversityValues &v)
{
    const int ch2 = sdr_settings.Rx[1].RxChannel;
    if (diversity_on) {
        calls.sdrio_stop_rx_stream(ch2);
        diversity_on = false;
        if (state.device_open)
            calls.dsprx_set_diversity(0, 0.0, 0.0, v.ref, 0);
        hooks.diversity_shown(false);
        return;
    }
    if (!sdr_thread_block_fits(sdr_settings.Rx[1].RxNumSamples)) {
        qWarning("RX2 blocks of %d samples exceed the SDR thread's %d-sample buffers; "
                 "diversity stays off", sdr_settings.Rx[1].RxNumSamples, kSdrThreadMaxBlock);
        return;
    }
    if (calls.sdrio_start_rx_stream(ch2, kStreamMaxSamples) != 0)
        return;
    if (calls.sdrio_set_rx_frequency(ch2, vfo_a_demod_hz) != 0)
        return;
    diversity_on = true;
    if (state.device_open)
        calls.dsprx_set_diversity(0, v.gain, radians(v.phase_deg),
                                  v.ref, 1);
    hooks.diversity_shown(true);
}

void run_diversity_settings(RadioCalls &calls, const RunState &state, const DiversityValues &v)
{
    if (debug_enabled)
        qDebug("DiversitySettings changed: gain:%5.2f phase:%5.2f rx_select:%d", v.gain,
               v.phase_deg, v.ref);
    if (state.device_open)
        calls.dsprx_set_diversity(0, v.gain, radians(v.phase_deg), v.ref, 1);
}
