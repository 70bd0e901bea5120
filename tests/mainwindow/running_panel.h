// A front panel running on the recording stand-in of the radio, with an SDR
// thread that delivers nothing, for tests that drive the window's CAT side.
#pragma once

#include "panel_fixture.h"
#include "quiet_sdr_body.h"
#include "recording_calls.h"
#include "stand_in_window_close.h"

#include "core/worker.h"
#include "mainwindow/main_window.h"
#include "mainwindow/sdr_thread.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

constexpr int kPanelWaitMs = 20000;

// Runs the window's events until the condition holds or kPanelWaitMs pass.
inline bool panel_wait_for(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < kPanelWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// The window class a test sees the inside of.
class RunningWindow : public MainWindow {
public:
    using MainWindow::run_state;
    using MainWindow::vfo_a;
    using MainWindow::vfo_b;
};

class RunningPanel : public ::testing::Test {
protected:
    // Builds the window after `before_window` (which may place the CAT
    // port's link) and powers it on.
    void start(const std::function<void()> &before_window = {})
    {
        panel_test_prepare();
        if (before_window)
            before_window();
        window = std::make_unique<RunningWindow>();
        radio_calls_use(&calls);
        worker_set_body(WORKER_SDR, quiet_sdr_body);
    }
    void power_on()
    {
        window->RunButtonPressed();
        ASSERT_TRUE(panel_wait_for([&] { return window->run_state.running; }));
    }

    void TearDown() override { close_stand_in_window(window); }

    ScopedHome home;
    RecordingCalls calls;
    std::unique_ptr<RunningWindow> window;
};
