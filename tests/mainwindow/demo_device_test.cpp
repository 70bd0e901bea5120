// The demo device has no sample stream: every read fails by design. Powered
// on, it runs until the operator stops it, with the real SDR thread, DSP and
// radio-lost watch, and the CAT server answers Hamlib's TS-2000 client
// (rigctl -m 2014) on a pseudo-terminal linked as "COM3" all the while.
#include "panel_fixture.h"

#include "control/digio.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/sdr_thread.h"
#include "tests/peers/cat_client/pty_bridge.h"
#include "tests/peers/cat_client/rigctl_session.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kRunMs = 30000;
constexpr int kSessionEveryMs = 2500;
constexpr int kSessionTimeoutMs = 10000;

class DemoWindow : public MainWindow {
public:
    using MainWindow::run_state;
    using MainWindow::vfo_a;
    using MainWindow::status_line;
};

class DemoDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rigctl_available())
            << "rigctl (Debian libhamlib-utils, scripts/install-deps.sh) is not installed";
        // A speaker that takes every buffer at once, with no file behind it.
        QFile rc(home.path() + "/.asoundrc");
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rc.write("pcm.!default { type plug; slave.pcm \"quiet\" }\npcm.quiet { type null }\n");
        rc.close();
        panel_test_prepare();
        std::snprintf(sdr_settings.DeviceName, sizeof sdr_settings.DeviceName, "demo");
        settings_save("orvex.ini", sdr_settings);
        ASSERT_TRUE(bridge.valid());
        ASSERT_TRUE(QFile::link(QString::fromStdString(bridge.server_path()), settings_folder() + "COM3"));
        sdr_thread_register();  // the real SDR thread, with its watch
        window = std::make_unique<DemoWindow>();
        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        window->RunButtonPressed();
        ASSERT_TRUE(wait_until([&] { return window->run_state.running; }, kSessionTimeoutMs));
        ASSERT_TRUE(wait_until([] { return digio_instance && digio_instance->PortOpen(); }, kSessionTimeoutMs));
    }

    void TearDown() override
    {
        if (window && window->run_state.running)
            window->RunButtonPressed();
        window.reset();
    }

    ScopedHome home;
    PtyBridge bridge;
    std::unique_ptr<DemoWindow> window;
};

TEST_F(DemoDeviceTest, RunsUntilStoppedWhileTheCatServerAnswersHamlib)
{
    LogCapture log;
    const std::string frequency = std::to_string(long(window->vfo_a.demod_hz)) + "\n";
    QElapsedTimer run;
    run.start();
    int sessions = 0;
    while (run.elapsed() < kRunMs) {
        EXPECT_EQ(rigctl_session(bridge.client_path(), 57600, {"--vfo", "f", "VFOA"}, kSessionTimeoutMs),
                  frequency)
            << "after " << run.elapsed() << " ms";
        ++sessions;
        ASSERT_TRUE(window->run_state.running) << "switched off after " << run.elapsed() << " ms";
        wait_until([&] { return run.elapsed() >= sessions * kSessionEveryMs; }, kSessionEveryMs);
    }
    EXPECT_GE(sessions, kRunMs / kSessionEveryMs);
    EXPECT_TRUE(window->run_state.running);
    EXPECT_FALSE(log.has("Radio lost"));
    EXPECT_FALSE(window->status_line->text().contains("Radio lost"));
    window->RunButtonPressed();
    EXPECT_TRUE(wait_until([&] { return !window->run_state.running; }, kSessionTimeoutMs));
}

}  // namespace
