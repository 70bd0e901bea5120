// Every device and DSP call the main window's radio logic makes, behind one
// interface, so the sequences can be followed and failures injected without
// a radio. RadioCallsLive forwards each call to the device and DSP layers.
#pragma once

#include <QString>

#include <functional>
#include <string>

class RadioCalls {
public:
    virtual ~RadioCalls() = default;

    // Runs the closing calls of a power-off (DSP channels, streams, device),
    // made once nothing else uses them: here by default, in order. The live
    // calls hand them to the closer's thread, as they may wait seconds.
    virtual void run_closing(std::function<void()> closing) { closing(); }
    // Runs the device part of a power-on (open, configuration, streams),
    // which may wait seconds on the network or a USB device, then `done` on
    // the caller's thread: here by default, one after the other. The live
    // calls run `opening` on the closer's thread, after any close still
    // queued, and `done` later on the GUI thread.
    virtual void run_opening(std::function<void()> opening, std::function<void()> done)
    {
        opening();
        done();
    }
    // The device choice an open makes, made on the GUI thread beforehand.
    virtual void sdrio_choose_device(const char *, const char *) {}
    // Why the last open failed, in the driver's words; empty when unknown.
    virtual std::string sdrio_open_error() { return {}; }

    virtual int sdrio_open(int ch, const char *name, const char *args) = 0;
    virtual int sdrio_close(int ch) = 0;
    virtual int sdrio_gpio_config(int ch) = 0;
    virtual int sdrio_gpio_write(int ch, int value) = 0;
    virtual int sdrio_rx_config(int ch, double freq, double rate, double bw, double gain, bool agc) = 0;
    virtual int sdrio_tx_config(int ch, double freq, double rate, double bw, double gain) = 0;
    virtual int sdrio_set_rx_antenna(int ch, const char *name) = 0;
    virtual int sdrio_set_tx_antenna(int ch, const char *name) = 0;
    virtual int sdrio_start_rx_stream(int ch, int max_samples) = 0;
    virtual int sdrio_start_tx_stream(int ch, int max_samples) = 0;
    virtual int sdrio_stop_rx_stream(int ch) = 0;
    virtual int sdrio_set_rx_frequency(int ch, double freq) = 0;
    virtual int sdrio_set_tx_frequency(int ch, double freq) = 0;
    virtual int sdrio_set_rx_gain(int ch, double gain) = 0;
    virtual int sdrio_set_tx_gain(int ch, double gain) = 0;
    virtual int sdrio_set_rx_bandwidth(int ch, double bw) = 0;
    virtual int sdrio_set_tx_bandwidth(int ch, double bw) = 0;
    virtual int sdrio_set_channel_mode(int ch, int mode) = 0;

    virtual int dsprx_open(int ch) = 0;
    virtual int dsprx_close(int ch) = 0;
    virtual int dsprx_start(int ch) = 0;
    virtual int dsprx_stop(int ch) = 0;
    virtual int dsprx_create_analyzer(int ch) = 0;
    virtual int dsprx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) = 0;
    virtual int dsprx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) = 0;
    virtual int dsprx_destroy_analyzer(int ch) = 0;
    virtual int dsprx_set_mode(int ch, int mode) = 0;
    virtual int dsprx_set_passband(int ch, double low, double high) = 0;
    virtual int dsprx_set_fm_deviation(int ch, double hz) = 0;
    virtual int dsprx_set_squelch(int ch, int run, double threshold) = 0;
    virtual int dsprx_set_panel_gain(int ch, int volume) = 0;
    virtual int dsprx_record_start(int ch, const char *file) = 0;
    virtual int dsprx_set_diversity(int ch, double gain, double phase_rad, int ref, int run) = 0;
    virtual int dsprx_set_freq_shift(int ch, int enable, double hz) = 0;
    virtual int dsprx_set_mute(int ch, int mute) = 0;
    virtual int dsprx_set_agc(int ch, int mode, int slope, double top) = 0;

    virtual int dsptx_open(int ch) = 0;
    virtual int dsptx_close(int ch) = 0;
    virtual int dsptx_start(int ch) = 0;
    virtual int dsptx_stop(int ch) = 0;
    virtual int dsptx_set_mode(int ch, int mode) = 0;
    virtual int dsptx_set_fm_deviation(int ch, double hz) = 0;
    virtual int dsptx_create_analyzer(int ch) = 0;
    virtual int dsptx_set_analyzer(int ch, int w, int h, double pan, double zoom, int window) = 0;
    virtual int dsptx_reconfig_analyzer(int ch, int detector, int average, int num, int mult) = 0;
    virtual int dsptx_destroy_analyzer(int ch) = 0;

    // The front panel's transmit, receive-DSP, cable and recording controls.
    virtual int dsptx_set_postgen(int ch, int mode, double magn1, double magn2, double freq1, double freq2, int run) = 0;
    virtual int dsptx_audio_gain(int ch, int percent) = 0;
    virtual int dsptx_mon_gain(int ch, int percent) = 0;
    virtual int dsptx_monitor_on(int ch) = 0;
    virtual int dsptx_monitor_off(int ch) = 0;
    virtual int dsptx_vac_open(int ch, const char *device, int channels, int frames, int rate) = 0;
    virtual int dsptx_vac_close(int ch) = 0;
    virtual int dsptx_vac_gain(int ch, int percent) = 0;
    virtual int dsprx_set_nr(int ch, int run) = 0;
    virtual int dsprx_set_nr2(int ch, int run) = 0;
    virtual int dsprx_set_anf(int ch, int run) = 0;
    virtual int dsprx_set_noise_values(int ch) = 0;
    virtual int dsprx_set_nb1(int ch, int run) = 0;
    virtual int dsprx_set_nb2(int ch, int run) = 0;
    virtual int dsprx_set_snb(int ch, int run) = 0;
    virtual int dsprx_set_binaural(int ch, int on) = 0;
    virtual int dsprx_vac_open(int ch, const char *device, int channels, int frames, int rate) = 0;
    virtual int dsprx_vac_close(int ch) = 0;
    virtual int dsprx_vac_gain(int ch, int percent) = 0;
    virtual int dsprx_record_stop(int ch) = 0;
    virtual QString dsprx_record_stopped_by(int ch) = 0;

    // The equaliser profiles, sent again after the DSP set-up dialog.
    virtual int dsprx_set_eq_profile(int ch) = 0;
    virtual int dsptx_set_eq_profile(int ch) = 0;
};

// The calls into the real device and DSP layers.
RadioCalls &radio_calls_live();
// The calls the main window makes: the live ones, or those handed in by a
// test (null returns to the live ones).
RadioCalls &radio_calls();
void radio_calls_use(RadioCalls *calls);
