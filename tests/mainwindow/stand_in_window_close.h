// The end of a test whose window ran on the recording stand-in of the radio:
// the radio powered off if it runs, the window gone, and the SDR thread and
// the radio calls back to the program's own.
#pragma once

#include "mainwindow/run_control_calls.h"
#include "mainwindow/sdr_thread.h"

#include <memory>

template <class Window>
void close_stand_in_window(std::unique_ptr<Window> &window)
{
    if (window && window->run_state.running)
        window->RunButtonPressed();
    window.reset();
    sdr_thread_register();
    radio_calls_use(nullptr);
}
