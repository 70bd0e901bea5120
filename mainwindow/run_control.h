// Power on and off, the second receiver and diversity reception: the order
// of device and DSP calls, with the window's side (workers, panadapter,
// button looks) reached through RunHooks.
#pragma once

#include "mainwindow/run_control_calls.h"

#include <memory>
#include <string>

// Every stream starts with room for this many samples per block.
constexpr int kStreamMaxSamples = 0x40000;

struct PendingStart;

// The antennas a power-on named that the radio refused (empty: taken, or
// not set).
struct RefusedAntennas {
    std::string rx;
    std::string tx;
};

// What the status line says of an antenna the radio refused.
std::string antenna_refused_text(bool transmit, const std::string &name);

struct RunState {
    bool running = false;
    bool device_open = false;
    int record_status = 0;  // the last start's armed recording: 0 or why it failed
    RefusedAntennas refused_antennas;  // the last start's
    // A power-on whose device part (open, configuration, streams) still runs.
    std::shared_ptr<PendingStart> starting;
};

// What the start takes from the front panel.
struct RunInputs {
    int width = 0;  // spectrum picture
    int height = 0;
    double pan = 0.5;
    double zoom = 0.0;
    std::string rx_antenna;  // VFO A antenna box
    std::string tx_antenna;  // VFO B antenna box
    double fm_deviation = 5000.0;
    int squelch_on = 0;
    double squelch_level = 0.0;
    bool record_on = false;
};

class RunHooks {
public:
    virtual ~RunHooks() = default;
    // SDR thread, CAT server and CW decoder, in this order.
    virtual void start_workers() = 0;
    // CAT server, CW decoder, then SDR thread; false when the SDR thread did
    // not leave its loop, so nothing it uses may be closed.
    virtual bool stop_workers() = 0;
    virtual void radio_started() = 0;  // band-pass filter, panadapter, power look
    virtual void radio_stopped() = 0;  // panadapter, power look, CW windows
    // A power-on failed; `why` says so in words for the operator.
    virtual void start_failed(const std::string &why) = 0;
    virtual void returned_to_receive() = 0;  // MOX and Tune looks
    virtual void rx2_shown(bool on) = 0;
    virtual void diversity_shown(bool on) = 0;
};

// True when the radio runs afterwards. A start runs only when the device
// opened, RX1 took its configuration and every stream that was started
// started; otherwise whatever it opened is closed again and start_failed
// says why. The device part runs through calls.run_opening: where that runs
// it later, the start returns false with state.starting set, and the hooks
// hear how it ended once it has.
bool run_start(RadioCalls &calls, RunHooks &hooks, RunState &state, const RunInputs &in);
// Calls off a start whose device part still runs (a second press, the window
// closing): what it opened is closed once the device part has ended, and the
// hooks hear nothing more of it.
void run_call_off(RadioCalls &calls, RunState &state);
// Returns to receive first when transmitting. False when the SDR thread did
// not stop; the channels and the device then stay open and the radio runs.
bool run_stop(RadioCalls &calls, RunHooks &hooks, RunState &state);

// The diversity pane's values: phase in degrees, reference receiver 1 or 2.
struct DiversityValues {
    double gain = 0.0;
    double phase_deg = 0.0;
    int ref = 1;
};

void run_rx2_button(RadioCalls &calls, RunHooks &hooks, double vfo_b_demod_hz);
void run_diversity_button(RadioCalls &calls, RunHooks &hooks, const RunState &state,
                          double vfo_a_demod_hz, const DiversityValues &v);
void run_diversity_settings(RadioCalls &calls, const RunState &state, const DiversityValues &v);
