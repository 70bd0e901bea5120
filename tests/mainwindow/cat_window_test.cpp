// The front panel under Hamlib's TS-2000 client (rigctl -m 2014): a real
// window with its radio running on a recording stand-in of the device and
// DSP, its CAT server on a pseudo-terminal linked as "COM3", and rigctl on
// the other side of a bridge. What rigctl sets, the panel shows; what it
// reads back is the panel's state; and no session leaves bytes on the line.
#include "panel_fixture.h"
#include "recording_calls.h"

#include "control/digio.h"
#include "core/settings.h"
#include "core/worker.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/sdr_thread.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/peers/cat_client/pty_bridge.h"
#include "tests/peers/cat_client/rigctl_session.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLCDNumber>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kBand40 = 3;  // "40": 7.0 to 7.4 MHz
constexpr int kBand60 = 2;  // "60": 5.3 to 7.0 MHz, the next band up

class CatWindow : public MainWindow {
public:
    using MainWindow::mox_on;
    using MainWindow::run_state;
    using MainWindow::vfo_a;
    Ui_MainWindow *form() const { return ui; }
};

bool wait_for(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < kWaitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return condition();
}

// The SDR thread of a radio that delivers nothing: it only waits for its stop.
void quiet_sdr_body(Worker *self)
{
    self->body_begin(nullptr);
    while (self->body_keep_running())
        QThread::msleep(5);
    self->body_end();
}

class CatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rigctl_available())
            << "rigctl (Debian libhamlib-utils, scripts/install-deps.sh) is not installed";
        panel_test_prepare();
        ASSERT_TRUE(bridge.valid());
        ASSERT_TRUE(QFile::link(QString::fromStdString(bridge.server_path()),
                                settings_folder() + "COM3"));
        window = std::make_unique<CatWindow>();
        radio_calls_use(&calls);
        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        worker_set_body(WORKER_SDR, quiet_sdr_body);
        window->RunButtonPressed();
        ASSERT_TRUE(window->run_state.running);
        ASSERT_TRUE(wait_for([] { return digio_instance->PortOpen(); }));
    }

    void TearDown() override
    {
        if (window && window->run_state.running)
            window->RunButtonPressed();
        window.reset();
        sdr_thread_register();
        radio_calls_use(nullptr);
    }

    std::string rigctl(const QStringList &commands)
    {
        ++sessions;
        return rigctl_session(bridge.client_path(), 57600, commands, kWaitMs);
    }

    QString vfo_a_display() const
    {
        return QString::asprintf("%9.5f", window->form()->VfoAFrequency->value());
    }

    ScopedHome home;
    PtyBridge bridge;
    RecordingCalls calls;
    std::unique_ptr<CatWindow> window;
    int sessions = 0;
};

TEST_F(CatWindowTest, FrequencyModeAndBandSetByTheClientShowOnThePanelAndReadBack)
{
    Ui_MainWindow *ui = window->form();
    EXPECT_EQ(rigctl({"F", "7074000", "M", "LSB", "0"}), "");
    ASSERT_TRUE(wait_for([&] { return window->vfo_a.demod_hz == 7074000.0; }));
    EXPECT_EQ(sdr_settings.BandSelect, kBand40);  // the memory that holds it
    EXPECT_EQ(ui->B4_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(vfo_a_display(), "  7.07400");
    ASSERT_TRUE(wait_for([&] { return ui->VfoAModeLabel->text() == "LSB"; }));
    EXPECT_EQ(ui->LSB_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(ui->USB_Button->styleSheet(), kLookGray);
    EXPECT_EQ(calls.of("dsprx_set_mode").back().args[1], 0);

    // The SA reply says satellite mode, in which the client takes VFO B for
    // the current VFO, so the reads name VFO A.
    EXPECT_EQ(rigctl({"--vfo", "f", "VFOA", "m", "VFOA"}), "7074000\nLSB\n2200\n");

    EXPECT_EQ(rigctl({"G", "BAND_UP"}), "");
    ASSERT_TRUE(wait_for([&] { return sdr_settings.BandSelect == kBand60; }));
    const double band_hz = sdr_settings.Band[kBand60].RxFrequency;
    EXPECT_EQ(window->vfo_a.demod_hz, band_hz);
    EXPECT_EQ(ui->B3_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(rigctl({"--vfo", "f", "VFOA"}), std::to_string(long(band_hz)) + "\n");

    EXPECT_EQ(bridge.client_sent("AI0;"), sessions) << bridge.from_client();
    CatClient next(bridge.client_path());
    ASSERT_TRUE(next.valid());
    next.send("FA;");
    EXPECT_EQ(next.read_until(";", kWaitMs), QString::asprintf("FA%011ld;", long(band_hz)).toStdString());
}

// PTT: the switch to transmit and back keys and unkeys the device, lights
// MOX and reads back through the transmit flag of the IF reply.
TEST_F(CatWindowTest, PttSetByTheClientLightsMoxAndKeysTheRadio)
{
    Ui_MainWindow *ui = window->form();
    EXPECT_EQ(rigctl({"T", "1"}), "");
    ASSERT_TRUE(wait_for([&] { return window->mox_on == 1; }));
    EXPECT_EQ(ui->MoxButton->styleSheet(), kLookBlue);
    EXPECT_EQ(calls.of("sdrio_set_channel_mode").back().args, (std::vector<double>{0, 1}));
    EXPECT_EQ(rigctl({"--vfo", "t", "VFOA"}), "1\n");

    EXPECT_EQ(rigctl({"T", "0"}), "");
    ASSERT_TRUE(wait_for([&] { return window->mox_on == 0; }));
    EXPECT_EQ(ui->MoxButton->styleSheet(), kLookGray);
    EXPECT_EQ(calls.of("sdrio_set_channel_mode").back().args, (std::vector<double>{0, 0}));
    EXPECT_EQ(rigctl({"--vfo", "t", "VFOA"}), "0\n");
    EXPECT_EQ(bridge.client_sent("AI0;"), sessions) << bridge.from_client();
}

}  // namespace
