// A seeded random operator at the console: for a given time it clicks the
// panel's buttons, turns the wheel over the VFOs and the panadapter, presses
// keys (pastes among them), opens the menus' dialogs and the panel's windows
// and closes them again, turns the power on and off, and stops and restarts
// the simulated radio once. It then ends the program with SIGTERM and judges
// the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunOptions {
    std::uint64_t seed = 0;
    double seconds = 120;
    std::string action_log;
    std::vector<std::string> program;  // the console and its arguments
    std::string program_log;
    std::vector<std::string> radio;    // the simulated radio and its arguments
    std::string radio_log;
    std::string settings_file;         // the console's orvex.ini
    // Bounds, not paces: the run waits for what it needs up to these.
    int start_ms = 300000;             // until the main window is painted
    // The status bar's clock moves on every second.
    int clock_still_ms = 10000;        // the longest the clock may stand still
    int exit_ms = 10000;               // from SIGTERM to the end
};

// 0 when the run passed, 1 when it found a fault, 2 when it could not run.
int run_operator(const RunOptions &options);
