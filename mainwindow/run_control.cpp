#include "mainwindow/run_control.h"

#include "core/settings.h"
#include "mainwindow/filter_table.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/radio_modes.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/txrx_switch.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>

namespace {

void copy_name(char (&field)[64], const std::string &text)
{
    std::strncpy(field, text.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// What a start has opened so far, so a failed start can close it again.
// It keeps the channels, as the undo may run on another thread.
struct Opened {
    bool rx_dsp[kNumReceivers] = {};
    bool tx_dsp = false;
    bool device = false;
    bool rx_stream[kNumReceivers] = {};
    int record_status = 0;  // the armed recording's start: 0 or why it failed
    RefusedAntennas refused_antennas;
    std::array<int, kNumReceivers> rx_channel{};
    int tx_channel = 0;
};

// What a start opens, taken from the settings and the panel on the GUI
// thread: the DSP channels, then the device.
struct DeviceStart {
    std::string name;
    std::string args;
    RunInputs in;
    int mode = 0;
    int tx_mode = 0;  // the transmit VFO's
    int filter = 0;
    int volume = 0;
    bool rx_dsp[kNumReceivers] = {};
    bool configure[kNumReceivers] = {};
    bool stream[kNumReceivers] = {};
    RxSettings rx[kNumReceivers];
    TxSettings tx;
};

// Returns the armed recording's start status (0 when none was armed).
int open_rx_dsp(RadioCalls &calls, const DeviceStart &plan, int r)
{
    const RxSettings &rx = plan.rx[r];
    const RunInputs &in = plan.in;
    const int ch = rx.RxChannel;
    const int mode = plan.mode;
    const FilterEntry &preset = filter_preset(mode, plan.filter);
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
    calls.dsprx_set_panel_gain(ch, plan.volume);
    return in.record_on ? calls.dsprx_record_start(ch, "audio.wav") : 0;
}

void open_tx_dsp(RadioCalls &calls, const DeviceStart &plan)
{
    const TxSettings &tx = plan.tx;
    const RunInputs &in = plan.in;
    const int t = tx.TxChannel;
    qDebug("Configuring DSP Tx channel (%d)", t);
    calls.dsptx_open(t);
    calls.dsptx_set_mode(t, tx_mode_sent(plan.tx_mode));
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

// Like a stop's, these calls may run on another thread and take what they
// need with them.
void undo_start(RadioCalls &calls, const Opened &opened)
{
    calls.run_closing([&calls, opened] {
        for (int r = kNumReceivers - 1; r >= 0; --r)
            if (opened.rx_stream[r])
                calls.sdrio_stop_rx_stream(opened.rx_channel[r]);
        if (opened.device)
            calls.sdrio_close(opened.rx_channel[0]);
        if (opened.tx_dsp)
            close_tx_dsp(calls, opened.tx_channel);
        for (int r = 0; r < kNumReceivers; ++r)
            if (opened.rx_dsp[r])
                close_rx_dsp(calls, opened.rx_channel[r]);
    });
}

DeviceStart device_start_of(const RunInputs &in)
{
    DeviceStart plan;
    plan.in = in;
    plan.mode = sdr_settings.ModeSelect;
    plan.tx_mode = transmit_mode(sdr_settings);
    plan.filter = sdr_settings.FilterSelect;
    plan.volume = sdr_settings.Volume;
    plan.name = sdr_settings.DeviceName;
    plan.args = sdr_settings.DeviceArgs;
    for (int r = 0; r < kNumReceivers; ++r) {
        RxSettings &rx = sdr_settings.Rx[r];
        plan.rx_dsp[r] = rx.RxEnabled;
        // Diversity left on from the last run needs the second stream even
        // when RX2 is not enabled, as the DIV button starts it.
        plan.configure[r] = rx.RxEnabled || (r == 1 && diversity_on);
        plan.stream[r] = plan.configure[r] && (r == 0 || diversity_on);
        if (plan.configure[r])
            copy_name(rx.RxAntennaName, in.rx_antenna);
        plan.rx[r] = rx;
    }
    TxSettings &tx1 = sdr_settings.Tx[0];
    if (tx1.TxEnabled)
        copy_name(tx1.TxAntennaName, in.tx_antenna);
    plan.tx = tx1;
    return plan;
}

// The DSP channels, the open, the configuration and the streams: the part of
// a start that may wait seconds on the network, a USB device or the FFT
// library's planning. It reads nothing but the plan.
bool start_device(RadioCalls &calls, const DeviceStart &plan, Opened &opened, std::string &why)
{
    for (int r = 0; r < kNumReceivers; ++r) {
        if (!plan.rx_dsp[r])
            continue;
        if (const int status = open_rx_dsp(calls, plan, r))
            opened.record_status = status;
        opened.rx_dsp[r] = true;
    }
    if (plan.tx.TxEnabled) {
        open_tx_dsp(calls, plan);
        opened.tx_dsp = true;
    }
    const int ch1 = plan.rx[0].RxChannel;
    if (calls.sdrio_open(ch1, plan.name.c_str(), plan.args.c_str()) != 0) {
        why = calls.sdrio_open_error();
        if (why.empty())
            why = "The radio \"" + plan.name + "\" did not open";
        return false;
    }
    calls.sdrio_gpio_config(ch1);
    opened.device = true;
    for (int r = 0; r < kNumReceivers; ++r) {
        const RxSettings &rx = plan.rx[r];
        if (!plan.configure[r])
            continue;
        const int ch = rx.RxChannel;
        if (calls.sdrio_rx_config(ch, rx.RxFrequency, rx.RxSampleRate, rx.RxBandwidth, rx.RxGain, rx.RxAgc) == 0) {
            if (calls.sdrio_set_rx_antenna(ch, rx.RxAntennaName) != 0)
                opened.refused_antennas.rx = rx.RxAntennaName;
        } else if (r == 0) {
            why = "The radio \"" + plan.name + "\" opened but refused the receive settings (" +
                  std::to_string(static_cast<long long>(rx.RxSampleRate)) + " samples/s at " +
                  std::to_string(static_cast<long long>(rx.RxFrequency)) + " Hz)";
            return false;
        }
        if (plan.stream[r]) {
            opened.rx_stream[r] = calls.sdrio_start_rx_stream(ch, kStreamMaxSamples) == 0;
            if (!opened.rx_stream[r]) {
                why = "The radio \"" + plan.name + "\" opened but its receive stream " +
                      std::to_string(r + 1) + " did not start";
                return false;
            }
        }
    }
    const TxSettings &tx = plan.tx;
    if (tx.TxEnabled) {
        const int t = tx.TxChannel;
        if (calls.sdrio_tx_config(t, tx.TxFrequency, tx.TxSampleRate, tx.TxBandwidth, 0.0) == 0 &&
            calls.sdrio_set_tx_antenna(t, tx.TxAntennaName) != 0)
            opened.refused_antennas.tx = tx.TxAntennaName;
        if (calls.sdrio_start_tx_stream(t, kStreamMaxSamples) != 0) {
            why = "The radio \"" + plan.name + "\" opened but its transmit stream did not start";
            return false;
        }
    }
    return true;
}

}  // namespace

// A start whose device part runs: its result, and who ends it. Whoever takes
// it first under the lock (the GUI thread's finish, a call-off, or the device
// thread seeing a call-off) is the one that finishes or undoes it.
struct PendingStart {
    DeviceStart plan;
    std::mutex mutex;
    Opened opened;  // the channels from the GUI thread, the rest once opened
    bool ok = false;
    std::string why;
    bool device_done = false;
    bool called_off = false;
    bool taken = false;

    // True for the one caller that takes the start.
    bool take()
    {
        if (taken)
            return false;
        taken = true;
        return true;
    }
};

namespace {

// The start's end on the GUI thread, once its device part has run.
void finish_start(RadioCalls &calls, RunHooks &hooks, RunState &state, const std::shared_ptr<PendingStart> &p)
{
    {
        std::lock_guard lock(p->mutex);
        if (p->called_off || !p->take())
            return;
    }
    state.starting.reset();
    state.record_status = p->opened.record_status;
    if (!p->ok) {
        qWarning("The radio did not start (%s); closing what was opened", p->why.c_str());
        undo_start(calls, p->opened);
        hooks.start_failed(p->why);
        return;
    }
    state.device_open = true;
    state.refused_antennas = p->opened.refused_antennas;
    // What the operator tuned while the device part ran was refused then.
    for (int r = 0; r < kNumReceivers; ++r) {
        const RxSettings &planned = p->plan.rx[r];
        if (p->plan.configure[r] && sdr_settings.Rx[r].RxFrequency != planned.RxFrequency)
            calls.sdrio_set_rx_frequency(planned.RxChannel, sdr_settings.Rx[r].RxFrequency);
    }
    hooks.radio_started();
    hooks.start_workers();
    state.running = true;
}

}  // namespace

std::string antenna_refused_text(bool transmit, const std::string &name)
{
    return std::string("The radio refused the ") + (transmit ? "transmit" : "receive") + " antenna \"" + name +
           "\" (" + (transmit ? "TxAntennaNames" : "RxAntennaNames") + " in orvex.ini names the antennas)";
}

bool run_start(RadioCalls &calls, RunHooks &hooks, RunState &state, const RunInputs &in)
{
    if (state.running)
        return true;
    if (state.starting)
        return false;
    if (!sdr_thread_sizes_fit()) {
        qWarning("Block sizes exceed the SDR thread's %d-sample buffers; radio not started",
                 kSdrThreadMaxBlock);
        hooks.start_failed("The block sizes in the settings do not fit the SDR thread's buffers of " +
                           std::to_string(kSdrThreadMaxBlock) + " samples; the radio was not started");
        return false;
    }
    auto p = std::make_shared<PendingStart>();
    for (int r = 0; r < kNumReceivers; ++r)
        p->opened.rx_channel[r] = sdr_settings.Rx[r].RxChannel;
    p->opened.tx_channel = sdr_settings.Tx[0].TxChannel;
    p->plan = device_start_of(in);
    state.starting = p;
    calls.sdrio_choose_device(p->plan.name.c_str(), p->plan.args.c_str());
    calls.run_opening(
        [&calls, p] {
            Opened opened;
            std::string why;
            const bool ok = start_device(calls, p->plan, opened, why);
            bool undo_here = false;
            {
                std::lock_guard lock(p->mutex);
                opened.rx_channel = p->opened.rx_channel;
                opened.tx_channel = p->opened.tx_channel;
                p->opened = opened;
                p->ok = ok;
                p->why = why;
                p->device_done = true;
                undo_here = p->called_off && p->take();
            }
            // Called off meanwhile (a second press, the window gone): the
            // start is undone here, as no one may be left to finish it.
            if (undo_here)
                undo_start(calls, p->opened);
        },
        [&calls, &hooks, &state, p] { finish_start(calls, hooks, state, p); });
    return state.running;
}

void run_call_off(RadioCalls &calls, RunState &state)
{
    const std::shared_ptr<PendingStart> p = std::move(state.starting);
    state.starting.reset();
    if (!p)
        return;
    bool undo_now = false;
    {
        std::lock_guard lock(p->mutex);
        p->called_off = true;
        undo_now = p->device_done && p->take();
    }
    qDebug("Power-on called off while the radio was opening");
    if (undo_now)
        undo_start(calls, p->opened);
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
