// The serial ports that do not open, from the front panel: the CAT server's
// DIGIO port and the mcHF's rig-control port, each on a pseudo-terminal
// linked as its "COMn" in the settings folder once the test makes the port
// appear. The status line names the port and why while it does not open,
// the log says it once, and once the port is there the note goes and the
// port's peer is served.
#include "control/digio.h"
#include "core/settings.h"
#include "core/worker.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/sdr_thread.h"
#include "tests/mainwindow/quiet_sdr_body.h"
#include "tests/mainwindow/recording_calls.h"
#include "tests/mainwindow/status_window.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/peers/rig_sim/rig_sim.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBoundMs = 20000;
// The server tries its port again every second: over this long a line per
// try would show several times.
constexpr int kSeveralTriesMs = 3500;

class PortNotesWindow : public ::testing::Test {
protected:
    void make_window(const char *device)
    {
        status_window_prepare(home, device);
        window = std::make_unique<StatusWindow>();
        window->show();
    }

    void TearDown() override
    {
        if (window && window->running())
            power();
        window.reset();
        status_window_wait_released(kBoundMs);
        radio_calls_use(nullptr);
    }

    // Presses the power button and waits for the radio to be on or off.
    void power() { ASSERT_TRUE(window->press_power(kBoundMs)) << status(); }

    bool status_shows(const QString &text) const { return window->status_text().contains(text); }
    std::string status() const { return window->status_text().toStdString(); }

    ScopedHome home;
    LogCapture log;
    // A stand-in radio where the CAT server is what is under test: it outlives
    // the test's body, since the power-off in TearDown still calls it.
    RecordingCalls calls;
    std::unique_ptr<StatusWindow> window;
};

TEST_F(PortNotesWindow, DigioPortThatDoesNotOpenIsNamedUntilItAppearsAndTheServerAnswers)
{
    make_window("hermes");
    radio_calls_use(&calls);
    worker_set_body(WORKER_SDR, quiet_sdr_body);
    digio_set_serial_settings({true, 8, 7, 1, 0, 0, 0});  // COM9, 57600 8N1; no such port yet
    power();
    const QString note = QStringLiteral("DIGIO port COM9 cannot be opened: no such port");
    ASSERT_TRUE(wait_until([&] { return status_shows(note); }, kBoundMs)) << status();
    QTest::qWait(kSeveralTriesMs);
    EXPECT_TRUE(status_shows(note)) << status();
    EXPECT_EQ(log.count("could not be opened"), 1) << log.lines().join("\n").toStdString();
    EXPECT_EQ(log.count("DIGIO port COM9 could not be opened: no such port"), 1);

    int master = -1, slave = -1;
    char slave_name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
    ::close(slave);  // the server opens it by name
    CatClient client(master);
    ASSERT_TRUE(QFile::link(slave_name, home.settingsFolder() + "COM9"));
    ASSERT_TRUE(wait_until([&] { return !status_shows(QStringLiteral("COM9")); }, kBoundMs)) << status();
    EXPECT_TRUE(digio_instance->PortOpen());
    char expected[32];
    std::snprintf(expected, sizeof expected, "FA%011lld;", static_cast<long long>(digio_instance->VfoAFrequency()));
    ASSERT_TRUE(client.send("FA;"));
    EXPECT_EQ(client.read_until(";", kBoundMs), expected);
    EXPECT_EQ(log.count("could not be opened"), 1);
}

// The rig's answers to the shipped TS-2000 file's INIT and STATUS commands.
QList<RigExchange> ts2000_rig()
{
    return {{"AI0;", {}},
            {"ID;", "ID019;"},
            {"IF;", "IF0000707400000000+000000000020000000;"},
            {"FA;", "FA00007074000;"},
            {"FB;", "FB00007074000;"},
            {"PT;", "PT08;"}};
}

// The mcHF opens its rig-control port once per power-on: a port that is not
// there is named while the radio runs; the next power-on with the port there
// reaches the rig. The DIGIO control port chosen on that same port then
// finds it held.
TEST_F(PortNotesWindow, RigControlPortThatDoesNotOpenIsNamedWhileTheMchfRuns)
{
    make_window("mchf");
    settings_copy_text(cat_options.OmniRigFilename, int(sizeof cat_options.OmniRigFilename), "TS-2000.ini");
    cat_options.Serial = {false, 4, 7, 1, 0, 0, 0};  // COM5; its Enabled box gates nothing
    digio_set_serial_settings({false, 4, 7, 1, 0, 0, 0});
    power();
    const QString note = QStringLiteral("Rig control port COM5 cannot be opened: no such port");
    EXPECT_TRUE(wait_until([&] { return status_shows(note); }, kBoundMs)) << status();
    EXPECT_EQ(log.count("OmniRig port COM5 could not be opened: no such port"), 1);
    power();
    EXPECT_FALSE(status_shows(QStringLiteral("Rig control port"))) << status();

    RigSim rig(ts2000_rig());
    ASSERT_TRUE(rig.start(home.settingsFolder() + "COM5"));
    digio_set_serial_settings({true, 4, 7, 1, 0, 0, 0});
    power();
    EXPECT_EQ(rig.wait_received(19, kBoundMs).left(19), "AI0;ID;IF;FA;FB;PT;");
    EXPECT_TRUE(log.has("Omnirig port COM5 opened successfully"));
    EXPECT_TRUE(wait_until([&] { return status_shows(QStringLiteral("DIGIO port COM5 cannot be opened: busy")); },
                           kBoundMs))
        << status();
    EXPECT_FALSE(status_shows(QStringLiteral("Rig control port"))) << status();
    power();
    EXPECT_TRUE(wait_until([&] { return !status_shows(QStringLiteral("DIGIO port")); }, kBoundMs))
        << "the CAT server ends with the radio, and its note with it: " << status();
    rig.stop();
}

}  // namespace
