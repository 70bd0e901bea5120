/*
 * Connects the main window's radio logic to the device and DSP functions of the same names, and
 * settles which thread may reach them and when. Long sequences, a whole power-on or power-off, are
 * handed as one job to the DeviceCloser; the calls made inside that job run on its thread and go
 * straight through. From other threads most calls pass the gate in live(), which answers
 * SDRIO_ERROR while the closer has work pending. The accessors at the end hand out either the one
 * live object or a substitute set through a shared pointer.
 */
#include "mainwindow/run_control_calls.h"
#include "core/worker.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "mainwindow/device_closer.h"
#include "radio/sdrio.h"

#include <QDebug>

namespace {

// While the closer closes the DSP channels and the device, a call from any
// other thread is refused instead of reaching what is being closed.
template <typename Call>
int live(Call call)
{
    DeviceCloser &closer = DeviceCloser::instance();
    // The condition groups as (on the closer's thread, or nothing pending). The first half is
    // needed because a closing or opening job is itself pending while it runs: without it, the
    // dsprx_stop and dsprx_close made by run_stop's job would be refused by that same job.
    return closer.on_closer_thread() || !closer.pending() ? call() : SDRIO_ERROR;
}

// The device is closed off the GUI thread; an open there waits a little for
// a close that still runs and fails when it has not ended by then. On the
// closer's own thread every close queued before it has ended.
int open_when_closed(int ch, const char *name, const char *args)
{
    DeviceCloser &closer = DeviceCloser::instance();
    // The thread test comes first so that an open made inside a run_opening job does not wait for
    // the job it is part of. Elsewhere the wait is bounded by kWorkerGuiWaitMs, and running out of
    // time is reported like any failed open.
    if (!closer.on_closer_thread() && !closer.wait(kWorkerGuiWaitMs)) {
        qWarning("The radio is still closing; it cannot be opened yet");
        return SDRIO_ERROR;
    }
    return ::sdrio_open(ch, name, args);
}

// Holds no data, so one object can serve the GUI thread and the closer's thread alike. The leading
// :: on the forwarded calls matters: without it the name would find the member itself, and the
// call would recurse without end.
class RadioCallsLive final : public RadioCalls {
public:
    int sdrio_open(int ch, const char *name, const char *args) override { return open_when_closed(ch, name, args); }
    int sdrio_close(int ch) override
    {
        DeviceCloser &closer = DeviceCloser::instance();
        // Inside a job the device is closed at once and the driver's status returned, which keeps
        // the job's order: run_stop's job stops the stream, then closes. Queuing here would put
        // the close behind the running job.
        if (closer.on_closer_thread())
            return ::sdrio_close(ch);
        // The channel is captured by value because the job outlives this call. The 0 returned
        // below means only that the close was queued; its result does not reach the caller.
        closer.begin([ch] { return ::sdrio_close(ch); });
        return 0;
    }
    void run_closing(std::function<void()> closing) override
    {
        // The sequence is queued as a single job, so its calls keep their order and run where
        // live() lets them through. The closure is moved in and must own what it needs, as the
        // caller may have returned before it runs.
        DeviceCloser::instance().begin([closing = std::move(closing)] {
            closing();
            return 0;
        });
    }
    void run_opening(std::function<void()> opening, std::function<void()> done) override
    {
        // The 0 returned by the job says nothing of success; for a power-on the outcome travels in
        // PendingStart. `done` is posted to the GUI thread because finish_start changes RunState
        // and calls the hooks, which no lock guards.
        DeviceCloser::instance().begin(
            [opening = std::move(opening)] {
                opening();
                return 0;
            },
            [done = std::move(done)] { DeviceCloser::instance().post_to_gui(done); });
    }
    // Not gated by live(): run_start makes this call before it queues the opening, when an earlier
    // close may still be pending, and a void call could not report a refusal.
    void sdrio_choose_device(const char *name, const char *args) override { ::sdrio_choose_device(name, args); }
    std::string sdrio_open_error() override { return ::sdrio_open_error(); }
    int sdrio_gpio_config(int ch) override { return live([&] { return ::sdrio_gpio_config(ch); }); }
    int sdrio_gpio_write(int ch, int value) override { return live([&] { return ::sdrio_gpio_write(ch, value); }); }
    int sdrio_rx_config(int ch, double freq, double rate, double bw, double gain, bool agc) override { return live([&] { return ::sdrio_rx_config(ch, freq, rate, bw, gain, agc); }); }
    int sdrio_tx_config(int ch, double freq, double rate, double bw, double gain) override { return live([&] { return ::sdrio_tx_config(ch, freq, rate, bw, gain); }); }
    int sdrio_set_rx_antenna(int ch, const char *name) override { return live([&] { return ::sdrio_set_rx_antenna(ch, name); }); }
    int sdrio_set_tx_antenna(int ch, const char *name) override { return live([&] { return ::sdrio_set_tx_antenna(ch, name); }); }
    int sdrio_start_rx_stream(int ch, int max_samples) override { return live([&] { return ::sdrio_start_rx_stream(ch, max_samples); }); }
    int sdrio_start_tx_stream(int ch, int max_samples) override { return live([&] { return ::sdrio_start_tx_stream(ch, max_samples); }); }
    int sdrio_stop_rx_stream(int ch) override { return live([&] { return ::sdrio_stop_rx_stream(ch); }); }
    // Tuning from the GUI during a power-on is refused here. If the plan held 7,100,000 Hz and
    // sdr_settings say 7,120,000 by the end, finish_start sees the difference and sends 7,120,000.
    int sdrio_set_rx_frequency(int ch, double freq) override { return live([&] { return ::sdrio_set_rx_frequency(ch, freq); }); }
    int sdrio_set_tx_frequency(int ch, double freq) override { return live([&] { return ::sdrio_set_tx_frequency(ch, freq); }); }
    int sdrio_set_rx_gain(int ch, double gain) override { return live([&] { return ::sdrio_set_rx_gain(ch, gain); }); }
    int sdrio_set_tx_gain(int ch, double gain) override { return live([&] { return ::sdrio_set_tx_gain(ch, gain); }); }
    int sdrio_set_rx_bandwidth(int ch, double bw) override { return live([&] { return ::sdrio_set_rx_bandwidth(ch, bw); }); }
    int sdrio_set_tx_bandwidth(int ch, double bw) override { return live([&] { return ::sdrio_set_tx_bandwidth(ch, bw); }); }
    int sdrio_set_channel_mode(int ch, int mode) override { return live([&] { return ::sdrio_set_channel_mode(ch, mode); }); }
    int dsprx_open(int ch) override { return live([&] { return ::dsprx_open(ch); }); }
    int dsprx_close(int ch) override { return live([&] { return ::dsprx_close(ch); }); }
    int dsprx_start(int ch) override { return live([&] { return ::dsprx_start(ch); }); }
    int dsprx_stop(int ch) override { return live([&] { return ::dsprx_stop(ch); }); }
    int dsprx_create_analyzer(int ch) override { return live([&] { return ::dsprx_create_analyzer(ch); }); }
    int dsprx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) override { return live([&] { return ::dsprx_set_analyzer(ch, w, h, pan, zoom, window); }); }
    int dsprx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) override { return live([&] { return ::dsprx_reconfig_analyzer(ch, detector, average, num, mult); }); }
    int dsprx_destroy_analyzer(int ch) override { return live([&] { return ::dsprx_destroy_analyzer(ch); }); }
    int dsprx_set_mode(int ch, int mode) override { return live([&] { return ::dsprx_set_mode(ch, mode); }); }
    int dsprx_set_passband(int ch, double low, double high) override { return live([&] { return ::dsprx_set_passband(ch, low, high); }); }
    int dsprx_set_fm_deviation(int ch, double hz) override { return live([&] { return ::dsprx_set_fm_deviation(ch, hz); }); }
    int dsprx_set_squelch(int ch, int run, double threshold) override { return live([&] { return ::dsprx_set_squelch(ch, run, threshold); }); }
    int dsprx_set_panel_gain(int ch, int volume) override { return live([&] { return ::dsprx_set_panel_gain(ch, volume); }); }
    int dsprx_record_start(int ch, const char *file) override { return live([&] { return ::dsprx_record_start(ch, file); }); }
    // The phase is in radians, while the diversity pane holds degrees: run_control converts first,
    // so 90 degrees arrives as about 1.571.
    int dsprx_set_diversity(int ch, double gain, double phase_rad, int ref, int run) override { return live([&] { return ::dsprx_set_diversity(ch, gain, phase_rad, ref, run); }); }
    int dsprx_set_freq_shift(int ch, int enable, double hz) override { return live([&] { return ::dsprx_set_freq_shift(ch, enable, hz); }); }
    int dsprx_set_mute(int ch, int mute) override { return live([&] { return ::dsprx_set_mute(ch, mute); }); }
    int dsprx_set_agc(int ch, int mode, int slope, double top) override { return live([&] { return ::dsprx_set_agc(ch, mode, slope, top); }); }
    int dsptx_open(int ch) override { return live([&] { return ::dsptx_open(ch); }); }
    int dsptx_close(int ch) override { return live([&] { return ::dsptx_close(ch); }); }
    int dsptx_start(int ch) override { return live([&] { return ::dsptx_start(ch); }); }
    int dsptx_stop(int ch) override { return live([&] { return ::dsptx_stop(ch); }); }
    int dsptx_set_mode(int ch, int mode) override { return live([&] { return ::dsptx_set_mode(ch, mode); }); }
    int dsptx_set_fm_deviation(int ch, double hz) override { return live([&] { return ::dsptx_set_fm_deviation(ch, hz); }); }
    int dsptx_create_analyzer(int ch) override { return live([&] { return ::dsptx_create_analyzer(ch); }); }
    int dsptx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) override { return live([&] { return ::dsptx_set_analyzer(ch, w, h, pan, zoom, window); }); }
    int dsptx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) override { return live([&] { return ::dsptx_reconfig_analyzer(ch, detector, average, num, mult); }); }
    int dsptx_destroy_analyzer(int ch) override { return live([&] { return ::dsptx_destroy_analyzer(ch); }); }
    int dsptx_set_postgen(int ch, int mode, double magn1, double magn2, double freq1, double freq2, int run) override { return live([&] { return ::dsptx_set_postgen(ch, mode, magn1, magn2, freq1, freq2, run); }); }
    int dsptx_audio_gain(int ch, int percent) override { return live([&] { return ::dsptx_audio_gain(ch, percent); }); }
    int dsptx_mon_gain(int ch, int percent) override { return live([&] { return ::dsptx_mon_gain(ch, percent); }); }
    int dsptx_monitor_on(int ch) override { return live([&] { return ::dsptx_monitor_on(ch); }); }
    int dsptx_monitor_off(int ch) override { return live([&] { return ::dsptx_monitor_off(ch); }); }
    int dsptx_vac_open(int ch, const char *device, int channels, int frames, int rate) override { return live([&] { return ::dsptx_vac_open(ch, device, channels, frames, rate); }); }
    int dsptx_vac_close(int ch) override { return live([&] { return ::dsptx_vac_close(ch); }); }
    int dsptx_vac_gain(int ch, int percent) override { return live([&] { return ::dsptx_vac_gain(ch, percent); }); }
    int dsprx_set_nr(int ch, int run) override { return live([&] { return ::dsprx_set_nr(ch, run); }); }
    int dsprx_set_eq_profile(int ch) override { return live([&] { return ::dsprx_set_eq_profile(ch); }); }
    int dsptx_set_eq_profile(int ch) override { return live([&] { return ::dsptx_set_eq_profile(ch); }); }
    int dsprx_set_nr2(int ch, int run) override { return live([&] { return ::dsprx_set_nr2(ch, run); }); }
    int dsprx_set_anf(int ch, int run) override { return live([&] { return ::dsprx_set_anf(ch, run); }); }
    int dsprx_set_noise_values(int ch) override { return live([&] { return ::dsprx_set_noise_values(ch); }); }
    int dsprx_set_nb1(int ch, int run) override { return live([&] { return ::dsprx_set_nb1(ch, run); }); }
    int dsprx_set_nb2(int ch, int run) override { return live([&] { return ::dsprx_set_nb2(ch, run); }); }
    int dsprx_set_snb(int ch, int run) override { return live([&] { return ::dsprx_set_snb(ch, run); }); }
    int dsprx_set_binaural(int ch, int on) override { return live([&] { return ::dsprx_set_binaural(ch, on); }); }
    int dsprx_vac_open(int ch, const char *device, int channels, int frames, int rate) override { return live([&] { return ::dsprx_vac_open(ch, device, channels, frames, rate); }); }
    int dsprx_vac_close(int ch) override { return live([&] { return ::dsprx_vac_close(ch); }); }
    int dsprx_vac_gain(int ch, int percent) override { return live([&] { return ::dsprx_vac_gain(ch, percent); }); }
    // run_stop makes this call on the GUI thread before it queues the closing job; made after
    // that, it could be refused as pending work.
    int dsprx_record_stop(int ch) override { return live([&] { return ::dsprx_record_stop(ch); }); }
    QString dsprx_record_stopped_by(int ch) override
    {
        // The gate is written out again because live() returns int and cannot carry a QString. A
        // refused call gives an empty string.
        DeviceCloser &closer = DeviceCloser::instance();
        return closer.on_closer_thread() || !closer.pending() ? ::dsprx_record_stopped_by(ch) : QString();
    }
};

// Null selects the live calls. The pointer is neither owned nor guarded by a lock, so change it
// only while no other thread reads it.
RadioCalls *calls_in_use = nullptr;

}  // namespace

// The object is built on the first call and lasts until the program exits, so jobs that captured a
// reference to it can still use it after their caller has returned.
RadioCalls &radio_calls_live()
{
    static RadioCallsLive calls;
    return calls;
}

// The choice is made anew at each call; a reference obtained earlier keeps pointing at the object
// chosen then.
RadioCalls &radio_calls()
{
    return calls_in_use ? *calls_in_use : radio_calls_live();
}

// A start or stop already under way holds its own reference, so a replaced object must live until
// its jobs and their `done` calls have ended.
void radio_calls_use(RadioCalls *calls)
{
    calls_in_use = calls;
}
