// A window whose status line is read by the test: the application object, a
// speaker that takes every buffer at once and a fresh settings file without
// MIDI or transmit in the test's own home.
#pragma once

#include "mainwindow/main_window.h"
#include "tests/support/test_home.h"

#include <QString>

class StatusWindow : public MainWindow {
public:
    bool running() const { return run_state.running; }
    bool starting() const { return run_state.starting != nullptr; }
    // What the status bar shows now.
    QString status_text() const;
    double vfo_a_hz() const { return vfo_a.demod_hz; }
    // The pointer over the upper half of VFO A's digit, then `notches` of
    // the mouse wheel there (negative: down).
    void wheel_over_vfo_a_digit(int digit, int notches);
    // Presses the power button; true once the radio is on or off, whichever
    // it was not, with no power-on pending.
    bool press_power(int timeout_ms);
};

// Call before the window is made; `device` is the settings' DeviceName.
void status_window_prepare(const ScopedHome &home, const char *device);
// Call once the window is gone: waits for the radio's close and the workers
// the window let go, and puts the SDR thread's body back.
void status_window_wait_released(int timeout_ms);
