// A RadioCalls that records every call with its numeric arguments and
// answers with a chosen failure status for the calls named in `fail`.
#pragma once

#include "mainwindow/run_control_calls.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// One entry of the log. The channel is args[0] and the other numbers follow in parameter order:
// sdrio_gpio_write(0, 1) gives the name "sdrio_gpio_write" and args {0, 1}.
struct RecordedCall {
    std::string name;
    std::vector<double> args;  // numbers only; texts are left out
};

// Most overrides only hand their name and numbers to record(); run_opening(), sdrio_open_error()
// and dsprx_record_stopped_by() bypass it and leave no entry of their own. The list has no lock,
// so calls from one thread must not overlap with calls or reads from another.
class RecordingCalls final : public RadioCalls {
public:
    // Grows for as long as the object lives, in the order the calls came. A test that wants to
    // look at one phase alone can clear it first; fail and on_call keep their values then.
    std::vector<RecordedCall> calls;
    // Holds whole method names, such as "sdrio_open"; a name that matches no method fails nothing.
    // It is looked up anew in each recorded call, so a test may add or remove names midway. The
    // channel plays no part: a named call gives -1 on every channel, the others give 0.
    std::set<std::string> fail;
    // Runs in every call before it is recorded: a test gives calls the time
    // they take in a running window.
    std::function<void(const std::string &name)> on_call;

    // Repeated calls stay repeated, so the result can be compared with a whole expected sequence.
    std::vector<std::string> names() const;
    // Every recorded call of that name, in order.
    std::vector<RecordedCall> of(const std::string &name) const;
    // Calls made inside a deferred device part do not count until the test has run `opening`.
    bool called(const std::string &name) const { return !of(name).empty(); }
    // Index of the first call of that name, or -1.
    int index_of(const std::string &name) const;

    // With defer_opening, a start's device part and its end wait here until
    // the test runs them, as the live calls run them later.
    bool defer_opening = false;
    // Empty until a deferred start fills it, and calling an empty std::function throws, so a test
    // starts the radio first. Running it does not empty it, and a second deferred start replaces
    // both functions.
    std::function<void()> opening;
    // To be run after `opening`, the order the direct path keeps. Between the two a test can act
    // as if the device were still being opened.
    std::function<void()> opening_done;
    void run_opening(std::function<void()> part, std::function<void()> done) override
    {
        // Without deferral both parts have run when this returns, so their calls are already in
        // the list as the caller goes on. The part returns nothing, so `done` follows even when a
        // call inside it was told to fail.
        if (!defer_opening) {
            part();
            done();
            return;
        }
        // Only stored here, not run: whatever the two functions refer to must still exist when the
        // test runs them.
        opening = std::move(part);
        opening_done = std::move(done);
    }
    // Not tied to `fail`: naming sdrio_open there leaves this text as it is, so a test that needs
    // both a failure and a reason sets both.
    std::string open_error;  // what the driver gives as its reason
    std::string sdrio_open_error() override { return open_error; }

    // The two texts are dropped, so args holds the channel alone. No open or closed state is kept
    // either: a close without an open gives 0 too, and a test checks the order through names() or
    // index_of().
    int sdrio_open(int ch, const char *, const char *) override { return record("sdrio_open", {double(ch)}); }
    int sdrio_close(int ch) override { return record("sdrio_close", {double(ch)}); }
    int sdrio_gpio_config(int ch) override { return record("sdrio_gpio_config", {double(ch)}); }
    // The casts are needed: inside braces a variable int does not convert to double by itself, as
    // that counts as narrowing.
    int sdrio_gpio_write(int ch, int value) override { return record("sdrio_gpio_write", {double(ch), double(value)}); }
    // The flag agc becomes 1.0 or 0.0 and is args[5], after channel, frequency, rate, bandwidth
    // and gain.
    int sdrio_rx_config(int ch, double freq, double rate, double bw, double gain, bool agc) override { return record("sdrio_rx_config", {double(ch), double(freq), double(rate), double(bw), double(gain), double(agc)}); }
    int sdrio_tx_config(int ch, double freq, double rate, double bw, double gain) override { return record("sdrio_tx_config", {double(ch), double(freq), double(rate), double(bw), double(gain)}); }
    // The list tells that the channel was given an antenna, but not which one.
    int sdrio_set_rx_antenna(int ch, const char *) override { return record("sdrio_set_rx_antenna", {double(ch)}); }
    int sdrio_set_tx_antenna(int ch, const char *) override { return record("sdrio_set_tx_antenna", {double(ch)}); }
    int sdrio_start_rx_stream(int ch, int max_samples) override { return record("sdrio_start_rx_stream", {double(ch), double(max_samples)}); }
    int sdrio_start_tx_stream(int ch, int max_samples) override { return record("sdrio_start_tx_stream", {double(ch), double(max_samples)}); }
    int sdrio_stop_rx_stream(int ch) override { return record("sdrio_stop_rx_stream", {double(ch)}); }
    int sdrio_set_rx_frequency(int ch, double freq) override { return record("sdrio_set_rx_frequency", {double(ch), double(freq)}); }
    int sdrio_set_tx_frequency(int ch, double freq) override { return record("sdrio_set_tx_frequency", {double(ch), double(freq)}); }
    int sdrio_set_rx_gain(int ch, double gain) override { return record("sdrio_set_rx_gain", {double(ch), double(gain)}); }
    int sdrio_set_tx_gain(int ch, double gain) override { return record("sdrio_set_tx_gain", {double(ch), double(gain)}); }
    int sdrio_set_rx_bandwidth(int ch, double bw) override { return record("sdrio_set_rx_bandwidth", {double(ch), double(bw)}); }
    int sdrio_set_tx_bandwidth(int ch, double bw) override { return record("sdrio_set_tx_bandwidth", {double(ch), double(bw)}); }
    int sdrio_set_channel_mode(int ch, int mode) override { return record("sdrio_set_channel_mode", {double(ch), double(mode)}); }
    int dsprx_open(int ch) override { return record("dsprx_open", {double(ch)}); }
    int dsprx_close(int ch) override { return record("dsprx_close", {double(ch)}); }
    int dsprx_start(int ch) override { return record("dsprx_start", {double(ch)}); }
    int dsprx_stop(int ch) override { return record("dsprx_stop", {double(ch)}); }
    int dsprx_create_analyzer(int ch) override { return record("dsprx_create_analyzer", {double(ch)}); }
    // With channel 0, w 800, h 200, pan 0.5, zoom 2 and window 1, args is {0, 800, 200, 0.5, 2,
    // 1}.
    int dsprx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) override { return record("dsprx_set_analyzer", {double(ch), double(w), double(h), double(pan), double(zoom), double(window)}); }
    int dsprx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) override { return record("dsprx_reconfig_analyzer", {double(ch), double(detector), double(average), double(num), double(mult)}); }
    int dsprx_destroy_analyzer(int ch) override { return record("dsprx_destroy_analyzer", {double(ch)}); }
    int dsprx_set_mode(int ch, int mode) override { return record("dsprx_set_mode", {double(ch), double(mode)}); }
    int dsprx_set_passband(int ch, double low, double high) override { return record("dsprx_set_passband", {double(ch), double(low), double(high)}); }
    int dsprx_set_fm_deviation(int ch, double hz) override { return record("dsprx_set_fm_deviation", {double(ch), double(hz)}); }
    // A call with run 0 has the same name as one with run 1, so called() cannot tell them apart;
    // look at args[1].
    int dsprx_set_squelch(int ch, int run, double threshold) override { return record("dsprx_set_squelch", {double(ch), double(run), double(threshold)}); }
    int dsprx_set_panel_gain(int ch, int volume) override { return record("dsprx_set_panel_gain", {double(ch), double(volume)}); }
    int dsprx_record_start(int ch, const char *) override { return record("dsprx_record_start", {double(ch)}); }
    int dsprx_set_diversity(int ch, double gain, double phase_rad, int ref, int run) override { return record("dsprx_set_diversity", {double(ch), double(gain), double(phase_rad), double(ref), double(run)}); }
    int dsprx_set_freq_shift(int ch, int enable, double hz) override { return record("dsprx_set_freq_shift", {double(ch), double(enable), double(hz)}); }
    int dsprx_set_mute(int ch, int mute) override { return record("dsprx_set_mute", {double(ch), double(mute)}); }
    int dsprx_set_agc(int ch, int mode, int slope, double top) override { return record("dsprx_set_agc", {double(ch), double(mode), double(slope), double(top)}); }
    int dsptx_open(int ch) override { return record("dsptx_open", {double(ch)}); }
    int dsptx_close(int ch) override { return record("dsptx_close", {double(ch)}); }
    int dsptx_start(int ch) override { return record("dsptx_start", {double(ch)}); }
    int dsptx_stop(int ch) override { return record("dsptx_stop", {double(ch)}); }
    int dsptx_set_mode(int ch, int mode) override { return record("dsptx_set_mode", {double(ch), double(mode)}); }
    int dsptx_set_fm_deviation(int ch, double hz) override { return record("dsptx_set_fm_deviation", {double(ch), double(hz)}); }
    int dsptx_create_analyzer(int ch) override { return record("dsptx_create_analyzer", {double(ch)}); }
    int dsptx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) override { return record("dsptx_set_analyzer", {double(ch), double(w), double(h), double(pan), double(zoom), double(window)}); }
    int dsptx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) override { return record("dsptx_reconfig_analyzer", {double(ch), double(detector), double(average), double(num), double(mult)}); }
    int dsptx_destroy_analyzer(int ch) override { return record("dsptx_destroy_analyzer", {double(ch)}); }
    // The two magnitudes and two frequencies are doubles already and need no cast. They are
    // args[2] to args[5], and run comes last as args[6].
    int dsptx_set_postgen(int ch, int mode, double magn1, double magn2, double freq1, double freq2, int run) override { return record("dsptx_set_postgen", {double(ch), double(mode), magn1, magn2, freq1, freq2, double(run)}); }
    int dsptx_audio_gain(int ch, int percent) override { return record("dsptx_audio_gain", {double(ch), double(percent)}); }
    int dsptx_mon_gain(int ch, int percent) override { return record("dsptx_mon_gain", {double(ch), double(percent)}); }
    int dsptx_monitor_on(int ch) override { return record("dsptx_monitor_on", {double(ch)}); }
    // On and off are separate names here, unlike the calls with a run argument. After on, off, on,
    // index_of() still finds the first of each, so the final state has to be read from the end of
    // the list.
    int dsptx_monitor_off(int ch) override { return record("dsptx_monitor_off", {double(ch)}); }
    // The unnamed text leaves no gap: channels is args[1], frames args[2] and rate args[3], one
    // place earlier than in the parameter list.
    int dsptx_vac_open(int ch, const char *, int channels, int frames, int rate) override { return record("dsptx_vac_open", {double(ch), double(channels), double(frames), double(rate)}); }
    int dsptx_vac_close(int ch) override { return record("dsptx_vac_close", {double(ch)}); }
    int dsptx_vac_gain(int ch, int percent) override { return record("dsptx_vac_gain", {double(ch), double(percent)}); }
    int dsprx_set_nr(int ch, int run) override { return record("dsprx_set_nr", {double(ch), double(run)}); }
    // The profile's values are not passed along, so the entry shows that a channel's profile was
    // set, not what was in it. The same holds for dsprx_set_noise_values().
    int dsprx_set_eq_profile(int ch) override { return record("dsprx_set_eq_profile", {double(ch)}); }
    int dsptx_set_eq_profile(int ch) override { return record("dsptx_set_eq_profile", {double(ch)}); }
    int dsprx_set_nr2(int ch, int run) override { return record("dsprx_set_nr2", {double(ch), double(run)}); }
    int dsprx_set_anf(int ch, int run) override { return record("dsprx_set_anf", {double(ch), double(run)}); }
    int dsprx_set_noise_values(int ch) override { return record("dsprx_set_noise_values", {double(ch)}); }
    int dsprx_set_nb1(int ch, int run) override { return record("dsprx_set_nb1", {double(ch), double(run)}); }
    int dsprx_set_nb2(int ch, int run) override { return record("dsprx_set_nb2", {double(ch), double(run)}); }
    int dsprx_set_snb(int ch, int run) override { return record("dsprx_set_snb", {double(ch), double(run)}); }
    int dsprx_set_binaural(int ch, int on) override { return record("dsprx_set_binaural", {double(ch), double(on)}); }
    int dsprx_vac_open(int ch, const char *, int channels, int frames, int rate) override { return record("dsprx_vac_open", {double(ch), double(channels), double(frames), double(rate)}); }
    int dsprx_vac_close(int ch) override { return record("dsprx_vac_close", {double(ch)}); }
    int dsprx_vac_gain(int ch, int percent) override { return record("dsprx_vac_gain", {double(ch), double(percent)}); }
    int dsprx_record_stop(int ch) override { return record("dsprx_record_stop", {double(ch)}); }
    // Asked at every status tick, so not recorded: what the test sets.
    QString record_stopped_by;
    // Gives the same answer for every channel, and on_call does not run for it.
    QString dsprx_record_stopped_by(int) override { return record_stopped_by; }

private:
    // The shared end of the recorded methods. The name must be spelled as the method is, since
    // fail, of() and index_of() compare it as text and the compiler cannot check it.
    int record(const char *name, std::vector<double> args);
};
