// What the band, mode, filter and digit controls send to the DSP channels
// and the device, through a recording stand-in of both; and closing the
// window ends the program even with another window shown.
#include "panel_fixture.h"
#include "recording_calls.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/sdr_thread.h"
#include "core/worker.h"
#include "control/digio.h"
#include "cw/cw_keyboard.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

class PanelWindow : public MainWindow {
public:
    using MainWindow::fm_deviation;
    using MainWindow::run_state;
    using MainWindow::SetMode;
    using MainWindow::vfo_a;
    using MainWindow::vfo_a_digit;
    using MainWindow::vfo_a_half;
    using MainWindow::vfo_b;
};

class PanelRadioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test_prepare();
        window = std::make_unique<PanelWindow>();
        radio_calls_use(&calls);
        window->run_state.device_open = true;
    }
    void TearDown() override
    {
        if (window)
            window->run_state.device_open = false;
        window.reset();
        radio_calls_use(nullptr);
    }

    // Presses the power button and waits until the radio runs or not: a stop
    // the SDR thread has not acknowledged yet ends when its thread ends.
    bool press_run(bool running)
    {
        window->RunButtonPressed();
        QElapsedTimer waited;
        waited.start();
        while (window->run_state.running != running && waited.elapsed() < 60000) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        return window->run_state.running == running;
    }

    // Powers the radio on and off with the CAT server's body replaced by one
    // that does not end at its stop (it stays detached), then restores it.
    bool run_once_with_a_stuck_cat_server(WorkerBody stuck_body);

    ScopedHome home;
    RecordingCalls calls;
    std::unique_ptr<PanelWindow> window;
};

TEST_F(PanelRadioTest, WfmReceivesWideAndTransmitsFmAtFiveKilohertz)
{
    window->WFM_ButtonPressed();
    EXPECT_EQ(window->fm_deviation, 75000.0);
    EXPECT_EQ(calls.of("dsprx_set_fm_deviation").at(0).args, (std::vector<double>{0, 75000}));
    EXPECT_EQ(calls.of("dsprx_set_mode").at(0).args, (std::vector<double>{0, MODE_WFM}));
    EXPECT_EQ(calls.of("dsptx_set_fm_deviation").at(0).args[1], 5000.0);
    EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], MODE_FM);
    // The receive channel is muted while it changes mode.
    const auto gains = calls.of("dsprx_set_panel_gain");
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].args[1], 0);
    EXPECT_LT(calls.index_of("dsprx_set_panel_gain"), calls.index_of("dsprx_set_mode"));
    EXPECT_EQ(window->findChild<QLabel *>("VfoAModeLabel")->text(), "WFM");
    EXPECT_EQ(window->findChild<QLabel *>("VfoBModeLabel")->text(), "FM");
}

// SPLT moves the transmitter between the VFOs: VFO A's frequency and mode
// with split off, VFO B's with split on. Only the VFO in use retunes it, and
// VFO B's transmit gain applies either way.
TEST_F(PanelRadioTest, SplitMovesTheTransmitterBetweenTheVfos)
{
    window->run_state.running = true;
    sdr_settings.Tx[0].TxEnabled = true;
    const double tx_channel = sdr_settings.Tx[0].TxChannel;
    window->VfoAFreqValueChanged(14074000.0, true);
    window->VfoBFreqValueChanged(7050000.0, true);
    window->SetMode(0, MODE_USB, MODE_LSB);
    struct Case {
        bool split;
        double tx_hz;
        int tx_mode;
    };
    for (const Case c : {Case{false, 14074000.0, MODE_USB}, Case{true, 7050000.0, MODE_LSB},
                         Case{false, 14074000.0, MODE_USB}}) {
        SCOPED_TRACE(c.split ? "split on" : "split off");
        calls.calls.clear();
        if (sdr_settings.SplitVfo != c.split)
            window->SplitButtonPressed();
        ASSERT_EQ(sdr_settings.SplitVfo, c.split);
        EXPECT_EQ(calls.of("sdrio_set_tx_frequency").at(0).args, (std::vector<double>{tx_channel, c.tx_hz}));
        EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args, (std::vector<double>{tx_channel, double(c.tx_mode)}));

        // Each VFO tuned, the one in use to where it is: only that one sends.
        calls.calls.clear();
        window->VfoAFreqValueChanged(c.split ? 14075000.0 : 14074000.0, false);
        window->VfoBFreqValueChanged(c.split ? 7050000.0 : 7051000.0, true);
        const auto sent = calls.of("sdrio_set_tx_frequency");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args[1], c.tx_hz);
        window->VfoAFreqValueChanged(14074000.0, false);
        window->VfoBFreqValueChanged(7050000.0, true);

        calls.calls.clear();
        window->VfoBGainValueChanged(30);
        EXPECT_EQ(calls.of("sdrio_set_tx_gain").at(0).args, (std::vector<double>{tx_channel, 30}));
    }
    window->run_state.running = false;
}

// While Tune is on, each resend of the transmit mode (SPLT moving the
// transmitter to the other VFO, a mode change) keeps the carrier for the
// transmit mode now in force: the tone at its offset and, in CWL and CWH,
// the sideband of the mode's side sent after the CW mode itself. Tune off
// still brings the CW mode back.
TEST_F(PanelRadioTest, ResentTransmitModeKeepsTheTuneCarrier)
{
    sdr_settings.Tx[0].TxEnabled = true;
    const double ch = sdr_settings.Tx[0].TxChannel;
    struct Carrier {
        int mode;
        double offset_hz;
        int sideband;
    };
    const Carrier carriers[] = {{MODE_CWL, -1000, MODE_LSB}, {MODE_CWH, 1000, MODE_USB},
                                {MODE_USB, 1000, MODE_USB}, {MODE_LSB, -1000, MODE_LSB}};
    const auto expect_carrier = [&](const Carrier &c) {
        std::vector<double> modes;
        for (const RecordedCall &call : calls.of("dsptx_set_mode"))
            modes.push_back(call.args[1]);
        std::vector<double> expected{double(c.mode)};
        if (c.sideband != c.mode)
            expected.push_back(c.sideband);
        EXPECT_EQ(modes, expected);
        const auto tones = calls.of("dsptx_set_postgen");
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_EQ(tones[0].args, (std::vector<double>{ch, 0, 1, 1, c.offset_hz, c.offset_hz, 1}));
    };
    if (sdr_settings.SplitVfo)
        window->SplitButtonPressed();
    for (const Carrier &a : carriers)
        for (const Carrier &b : carriers) {
            SCOPED_TRACE(std::string("VFO A ") + mode_name(a.mode) + ", VFO B " + mode_name(b.mode));
            ASSERT_FALSE(sdr_settings.SplitVfo);
            calls.calls.clear();
            window->SetMode(0, a.mode, b.mode);
            EXPECT_FALSE(calls.called("dsptx_set_postgen")) << "a carrier with tune off";
            window->TuneButtonPressed();
            ASSERT_EQ(tune_on, 1);

            calls.calls.clear();
            window->SplitButtonPressed();
            ASSERT_TRUE(sdr_settings.SplitVfo);
            {
                SCOPED_TRACE("split off to on");
                expect_carrier(b);
            }
            calls.calls.clear();
            window->SplitButtonPressed();
            ASSERT_FALSE(sdr_settings.SplitVfo);
            {
                SCOPED_TRACE("split on to off");
                expect_carrier(a);
            }
            calls.calls.clear();
            window->SetMode(0, b.mode, b.mode);
            {
                SCOPED_TRACE("mode change");
                expect_carrier(b);
            }

            calls.calls.clear();
            window->TuneButtonPressed();
            ASSERT_EQ(tune_on, 0);
            EXPECT_EQ(calls.of("dsptx_set_postgen").at(0).args.back(), 0);
            if (mode_is_cw(b.mode)) {
                EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], b.mode);
            } else {
                EXPECT_FALSE(calls.called("dsptx_set_mode"));
            }
        }
}

TEST_F(PanelRadioTest, BandMemoryLeftInWfmStillTransmitsFmAtFiveKilohertz)
{
    BandSettings &band = sdr_settings.Band[4];
    band.RxMode = MODE_WFM;
    band.TxMode = MODE_WFM;
    band.RxFilter = 5;
    band.RxFrequency = 98.1e6;
    window->B5_ButtonPressed();
    EXPECT_EQ(calls.of("dsptx_set_fm_deviation").at(0).args[1], 5000.0);
    EXPECT_EQ(calls.of("dsptx_set_mode").at(0).args[1], MODE_FM);
    // WFM F6: 160 kHz wide.
    EXPECT_EQ(calls.of("dsprx_set_passband").back().args, (std::vector<double>{0, -80000, 80000}));
    EXPECT_EQ(window->findChild<QPushButton *>("F6_Button")->text(), " 160k");
    EXPECT_EQ(window->vfo_a.centre_hz, 98.1e6);
    EXPECT_EQ(sdr_settings.BandSelect, 4);
}

TEST_F(PanelRadioTest, FilterButtonsSetThePassBandOfTheReceiveMode)
{
    window->USB_ButtonPressed();
    calls.calls.clear();
    window->F1_ButtonPressed();
    EXPECT_EQ(calls.of("dsprx_set_passband").at(0).args, (std::vector<double>{0, 150, 5150}));
    window->LSB_ButtonPressed();
    EXPECT_EQ(calls.of("dsprx_set_passband").back().args, (std::vector<double>{0, -5150, -150}));
    EXPECT_EQ(sdr_settings.FilterSelect, 0);
}

TEST_F(PanelRadioTest, IndexesOutsideTheTablesNeverReachThem)
{
    const int band = sdr_settings.BandSelect;
    window->SetBand(0, 24);
    window->SetBand(3, 1);
    EXPECT_EQ(sdr_settings.BandSelect, band);
    window->SetMode(2, MODE_USB, MODE_USB);
    window->SetMode(0, 40, 40);  // records and DSP get it, no table is read past its end
    window->SetFilter(0, 12);
    window->SetFilter(5, 3);
    EXPECT_TRUE(calls.called("dsprx_set_passband"));
}

TEST_F(PanelRadioTest, TuningInsideTheSpanShiftsTheDspAndLeavesTheDevice)
{
    window->run_state.running = true;
    const double centre = window->vfo_a.centre_hz;
    window->DemodFrequency(centre + 1500.0, false);
    EXPECT_EQ(calls.of("dsprx_set_freq_shift").back().args, (std::vector<double>{0, 1, 1500}));
    EXPECT_FALSE(calls.called("sdrio_set_rx_frequency"));
    window->CenterFrequency(centre + 500000.0);
    EXPECT_EQ(calls.of("sdrio_set_rx_frequency").back().args, (std::vector<double>{0, centre + 500000.0}));
    EXPECT_EQ(calls.of("dsprx_set_freq_shift").back().args, (std::vector<double>{0, 0, 0}));
    window->run_state.running = false;
}

TEST_F(PanelRadioTest, DigitSteppingNeverGoesBelowZero)
{
    const double before = window->vfo_a.demod_hz;
    ASSERT_LT(before, 1e9);
    window->vfo_a_digit = 0;  // the 1 GHz digit
    window->vfo_a_half = 1;   // lower half: down
    window->VfoDigitChange(0);
    EXPECT_EQ(window->vfo_a.demod_hz, before);
    window->vfo_a_digit = 6;  // 1 kHz
    window->VfoDigitChange(1);
    EXPECT_EQ(window->vfo_a.demod_hz, before + 1000.0);
}

// The mcHF, chosen in the set-up while the panel was on the 144 band, tunes
// up to 32 MHz: no frequency of that band, its defaults neither. The
// power-on starts on the first band the radio tunes instead of failing.
TEST_F(PanelRadioTest, APowerOnOnABandTheRadioCannotTuneStartsOnTheFirstBandItCan)
{
    window->SetBand(0, 11);
    std::strcpy(sdr_settings.DeviceName, "mchf");
    ASSERT_TRUE(press_run(true));
    ASSERT_TRUE(calls.called("sdrio_rx_config"));
    EXPECT_EQ(calls.of("sdrio_rx_config").front().args[1], 1.9e6);
    EXPECT_EQ(sdr_settings.BandSelect, 0);
    EXPECT_EQ(window->vfo_a.demod_hz, 1.9e6);
    EXPECT_EQ(window->vfo_b.demod_hz, 1.9e6);
    EXPECT_TRUE(window->findChild<QPushButton *>("B1_Button")->isVisibleTo(window.get()));
    const QString status = window->findChild<QLabel *>("StatusLine")->text();
    EXPECT_TRUE(status.contains("Power-on: the radio \"mchf\" cannot tune 146 MHz (it tunes 0 to 32 MHz) nor the "
                                "144 band; it starts on the 160 band at 1.9 MHz"))
        << status.toStdString();
    // The band left behind keeps its defaults, not what the panel held.
    EXPECT_EQ(sdr_settings.Band[11].RxFrequency, 146e6);
    EXPECT_TRUE(press_run(false));
}

TEST_F(PanelRadioTest, BandStepsStopAtTheEndsAndFollowTheBank)
{
    window->SetBand(0, 7);
    window->BandDownButtonPressed();
    EXPECT_EQ(sdr_settings.BandSelect, 8);
    EXPECT_TRUE(window->findChild<QPushButton *>("B9_Button")->isVisibleTo(window.get()));
    EXPECT_FALSE(window->findChild<QPushButton *>("B1_Button")->isVisibleTo(window.get()));
    window->SetBand(0, 23);
    window->BandDownButtonPressed();
    EXPECT_EQ(sdr_settings.BandSelect, 23);
    window->SetBand(0, 0);
    window->BandUpButtonPressed();
    EXPECT_EQ(sdr_settings.BandSelect, 0);
}

TEST_F(PanelRadioTest, TitleNamesTheDevice)
{
    EXPECT_EQ(window->windowTitle(),
              QString("Orvex v1.56 August 3, 2025 (%1)").arg(sdr_settings.DeviceName));
}

// Another top-level window, such as the diversity pane, does not keep the
// program running once the main window is closed.
TEST_F(PanelRadioTest, ClosingTheWindowEndsTheProgram)
{
    window->show();
    QWidget pane;
    pane.show();
    QTimer::singleShot(50, window.get(), [this] { window->close(); });
    QTimer guard;
    bool timed_out = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timed_out = true;
        QApplication::exit(1);
    });
    guard.start(3000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timed_out);
}

// A body stuck inside a call (a device read, a serial write) that has seen
// its stop: it leaves only when the test opens its gate, whatever the stop
// waits were, so the tests below hold on any machine.
class Gate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

Gate stuck_gate;
std::atomic<bool> stuck_body_ended{false};

void body_stuck_after_its_stop(Worker *self)
{
    self->body_begin(nullptr);
    while (self->running.load())
        QThread::msleep(5);
    stuck_gate.wait();
    stuck_body_ended = true;
    self->body_end();
}

// Opens the gate and waits for the detached worker to be freed.
bool release_stuck_body()
{
    stuck_gate.open();
    QElapsedTimer waited;
    waited.start();
    while (worker_detached_count() > 0 && waited.elapsed() < 60000)
        QThread::msleep(5);
    return stuck_body_ended.load() && worker_detached_count() == 0;
}

bool PanelRadioTest::run_once_with_a_stuck_cat_server(WorkerBody stuck_body)
{
    stuck_gate.close();
    stuck_body_ended = false;
    const WorkerBody cat_body = worker_body(WORKER_DIGIO);
    worker_set_body(WORKER_DIGIO, stuck_body);
    const bool ran = press_run(true) && press_run(false);
    worker_set_body(WORKER_DIGIO, cat_body);
    return ran;
}

// Closing the window while the radio runs writes the settings and stops the
// radio; when the SDR thread does not leave its loop, the device it is still
// reading from stays open, and the window goes without waiting for it.
TEST_F(PanelRadioTest, ClosingWhileTheSdrThreadHangsLeavesItsDeviceOpen)
{
    stuck_gate.close();
    stuck_body_ended = false;
    window->run_state.device_open = false;
    worker_set_body(WORKER_SDR, body_stuck_after_its_stop);
    ASSERT_TRUE(press_run(true));
    calls.calls.clear();
    QFile::remove(settings_folder() + "orvex.ini");
    window.reset();
    EXPECT_FALSE(stuck_body_ended.load());
    EXPECT_EQ(worker_detached_count(), 1);
    sdr_thread_register();
    EXPECT_TRUE(QFile::exists(settings_folder() + "orvex.ini"));
    EXPECT_FALSE(calls.called("sdrio_close"));
    EXPECT_FALSE(calls.called("dsprx_close"));
    EXPECT_TRUE(release_stuck_body());
}

// A CAT server that does not end when the radio stops must not hold up the
// stop or the next start: the old worker is let go to end on its own and a
// new one runs.
TEST_F(PanelRadioTest, StuckCatServerDoesNotHoldUpTheNextStart)
{
    ASSERT_TRUE(run_once_with_a_stuck_cat_server(body_stuck_after_its_stop));
    EXPECT_EQ(digio_worker, nullptr);
    EXPECT_EQ(worker_detached_count(), 1);
    EXPECT_TRUE(press_run(true));
    EXPECT_NE(digio_worker, nullptr);
    EXPECT_FALSE(stuck_body_ended.load());
    EXPECT_TRUE(press_run(false));
    EXPECT_TRUE(release_stuck_body());
}

// A CAT server stuck after its stop that still uses its server object when
// it leaves, as the real one does when its line fails on the way out.
void cat_body_stuck_after_its_stop(Worker *self)
{
    DigioClass *digio = digio_instance;
    self->body_begin(nullptr);
    while (self->running.load())
        QThread::msleep(5);
    stuck_gate.wait();
    stuck_body_ended = !digio->PortOpen();
    self->body_end();
}

// The window closed while its CAT server is still in its last pass waits a
// bounded while, then leaves the server object to the thread: the body's
// last use after the window is gone is no use after free (under the address
// sanitizer's eye).
TEST_F(PanelRadioTest, ClosingWhileTheCatServerHangsLeavesItsServerObject)
{
    ASSERT_TRUE(run_once_with_a_stuck_cat_server(cat_body_stuck_after_its_stop));
    ASSERT_EQ(worker_detached_count(), 1);
    window.reset();
    EXPECT_TRUE(release_stuck_body());
}

// The keyboard window goes with the radio (writing its macro file), and the
// button opens a new one afterwards.
TEST_F(PanelRadioTest, StoppingTheRadioClosesTheCwKeyboard)
{
    window->CwKeyboardButtonPressed();
    ASSERT_NE(keyboard_form, nullptr);
    ASSERT_TRUE(press_run(true));
    EXPECT_NE(keyboard_form, nullptr) << "starting leaves it open";
    ASSERT_TRUE(press_run(false));
    EXPECT_EQ(keyboard_form, nullptr);
    EXPECT_TRUE(QFile::exists(home.settingsFolder() + "CwKeyer.ini"));
    window->CwKeyboardButtonPressed();
    EXPECT_NE(keyboard_form, nullptr);
    window->CwKeyboardButtonPressed();
    EXPECT_EQ(keyboard_form, nullptr);
}

}  // namespace
