// The front panel under Hamlib's TS-2000 client (rigctl -m 2014) and under
// flrig's: a real window with its radio running on a recording stand-in of
// the device and DSP (or on the simulated Hermes radio on loopback), its CAT
// server on a pseudo-terminal linked as "COM3", and the client on the other
// side of a bridge. What the client sets, the panel shows; what it reads
// back is the panel's state; and no rigctl session leaves bytes on the line.
#include "panel_fixture.h"
#include "quiet_sdr_body.h"
#include "recording_calls.h"
#include "stand_in_window_close.h"

#include "control/digio.h"
#include "control/digio_commands.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/worker.h"
#include "cw/keyer.h"
#include "mainwindow/band_plan.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/radio_modes.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/spectrum_plot.h"
#include "platform/shutdown/quit_on_signal.h"
#include "radio/drivers/hermes_frames.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/mainwindow/window_run_figures.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/peers/cat_client/flrig_session.h"
#include "tests/peers/cat_client/pty_bridge.h"
#include "tests/peers/cat_client/rigctl_session.h"
#include "tests/peers/cat_client/rigctld_session.h"
#include "tests/support/allocator_quarantine.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kBand40 = 3;  // "40": 7.0 to 7.4 MHz
constexpr int kBand60 = 2;  // "60": 5.3 to 7.0 MHz, the next band up
constexpr int kBand20 = 5;  // "20": 14.0 to 14.5 MHz

class CatWindow : public MainWindow {
public:
    using MainWindow::mox_on;
    using MainWindow::run_state;
    using MainWindow::vfo_a;
    using MainWindow::vfo_b;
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

class CatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rigctl_available())
            << "rigctl (Debian libhamlib-utils, scripts/install-deps.sh) is not installed";
        panel_test_prepare();
        prepare_station();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(bridge.valid());
        ASSERT_TRUE(QFile::link(QString::fromStdString(bridge.server_path()),
                                settings_folder() + "COM3"));
        window = std::make_unique<CatWindow>();
        use_radio();
        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        window->RunButtonPressed();
        // The live calls open the radio off the GUI thread.
        ASSERT_TRUE(wait_for([&] { return window->run_state.running; }));
        ASSERT_TRUE(wait_for([] { return digio_instance->PortOpen(); }));
    }

    void TearDown() override { close_stand_in_window(window); }

    // The settings file the window starts from: the defaults (split on).
    virtual void prepare_station() {}

    // The radio the window runs: the recording stand-in of the device and DSP
    // with an SDR thread that delivers nothing.
    virtual void use_radio()
    {
        radio_calls_use(&calls);
        worker_set_body(WORKER_SDR, quiet_sdr_body);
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

    // Plain reads are VFO A's, the split transmit frequency VFO B's.
    window->VfoBFreqValueChanged(7050000.0, true);
    EXPECT_EQ(rigctl({"f", "m", "i"}), "7074000\nLSB\n2200\n7050000\n");

    EXPECT_EQ(rigctl({"G", "BAND_UP"}), "");
    ASSERT_TRUE(wait_for([&] { return sdr_settings.BandSelect == kBand60; }));
    const double band_hz = sdr_settings.Band[kBand60].RxFrequency;
    EXPECT_EQ(window->vfo_a.demod_hz, band_hz);
    EXPECT_EQ(ui->B3_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(rigctl({"f"}), std::to_string(long(band_hz)) + "\n");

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
    EXPECT_EQ(rigctl({"t"}), "1\n");

    EXPECT_EQ(rigctl({"T", "0"}), "");
    ASSERT_TRUE(wait_for([&] { return window->mox_on == 0; }));
    EXPECT_EQ(ui->MoxButton->styleSheet(), kLookGray);
    EXPECT_EQ(calls.of("sdrio_set_channel_mode").back().args, (std::vector<double>{0, 0}));
    EXPECT_EQ(rigctl({"t"}), "0\n");
    EXPECT_EQ(bridge.client_sent("AI0;"), sessions) << bridge.from_client();
}

// Split is the SPLT button: the client reads it, switches it off and on, and
// the panel follows; another link chosen on the panel ends it, and the
// client reads that too.
TEST_F(CatWindowTest, SplitSetByTheClientShowsOnTheSplitButtonAndReadsBack)
{
    Ui_MainWindow *ui = window->form();
    ASSERT_TRUE(sdr_settings.SplitVfo);  // the stored default
    EXPECT_EQ(rigctl({"f", "s"}), std::to_string(long(window->vfo_a.demod_hz)) + "\n1\nVFOB\n");

    EXPECT_EQ(rigctl({"S", "0", "VFOA"}), "");
    ASSERT_TRUE(wait_for([&] { return !sdr_settings.SplitVfo; }));
    EXPECT_EQ(ui->SplitButton->styleSheet(), kLookGray);
    EXPECT_EQ(ui->VfoMode->text(), "");
    EXPECT_EQ(rigctl({"s"}), "0\nVFOA\n");

    EXPECT_EQ(rigctl({"S", "1", "VFOB"}), "");
    ASSERT_TRUE(wait_for([&] { return sdr_settings.SplitVfo; }));
    EXPECT_EQ(ui->SplitButton->styleSheet(), kLookBlue);
    EXPECT_EQ(ui->VfoMode->text(), "SPLIT");
    EXPECT_EQ(rigctl({"--vfo", "s", "currVFO"}), "1\nVFOB\n");

    ui->AB_Button->click();
    EXPECT_EQ(ui->AB_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(ui->SplitButton->styleSheet(), kLookGray);
    EXPECT_FALSE(sdr_settings.SplitVfo);
    EXPECT_EQ(rigctl({"s"}), "0\nVFOA\n");
    EXPECT_EQ(rigctl({"S", "1", "VFOB"}), "");
    ASSERT_TRUE(wait_for([&] { return sdr_settings.SplitVfo; }));
    EXPECT_EQ(ui->AB_Button->styleSheet(), kLookGray);
    EXPECT_EQ(ui->VfoMode->text(), "SPLIT");
    EXPECT_EQ(bridge.client_sent("AI0;"), sessions) << bridge.from_client();
}

// Once split is off, a mode set by a later session reaches VFO A, the
// receiving one, even right after another mode.
TEST_F(CatWindowTest, ModeSetAfterAnotherModeIsApplied)
{
    Ui_MainWindow *ui = window->form();
    EXPECT_EQ(rigctl({"S", "0", "VFOA", "M", "LSB", "0"}), "");
    ASSERT_TRUE(wait_for([&] { return ui->VfoAModeLabel->text() == "LSB"; }));
    EXPECT_EQ(rigctl({"M", "USB", "0"}), "");
    ASSERT_TRUE(wait_for([&] { return ui->VfoAModeLabel->text() == "USB"; })) << bridge.from_client();
    EXPECT_EQ(ui->USB_Button->styleSheet(), kLookBlue);
    EXPECT_EQ(calls.of("dsprx_set_mode").back().args[1], 1);
    EXPECT_EQ(rigctl({"m"}), "USB\n2200\n");
}

// The window on the simulated Hermes radio: a tone of a known level 1 kHz
// above the dial of a USB receiver on 40 m, read by the client from the
// S-meter the panadapter's pass band drives.
class CatWindowOnAirTest : public CatWindowTest {
protected:
    static constexpr double kS9Dbm = -73.0;

    void prepare_station() override
    {
        hermes_sim::Options options;
        options.tone_offset_hz[0] = 1000.0;
        // A full-scale tone reads 0 dBm on the panadapter.
        options.amplitude = std::pow(10.0, kS9Dbm / 20.0);
        options.speed = LoopbackRadio::result_test_speed();
        radio = std::make_unique<LoopbackRadio>(options);
        std::string error;
        ASSERT_TRUE(radio->start(&error)) << error;
        settings_load("orvex.ini", sdr_settings);
        BandSettings &band = sdr_settings.Band[sdr_settings.BandSelect];
        band.RxMode = band.TxMode = 1;  // USB
        band.RxFilter = 5;              // 2.7 kHz
        sdr_settings.BpfPresent = false;
        station(band);
        settings_save("orvex.ini", sdr_settings);
    }

    // A receiver on 40 m.
    virtual void station(BandSettings &band)
    {
        band.RxFrequency = band.TxFrequency = 7.1e6;
        sdr_settings.Tx[0].TxEnabled = false;
    }

    // Shown, so the panadapter draws and measures its pass band.
    void use_radio() override
    {
        sdr_thread_register();
        window->show();
    }

    void TearDown() override
    {
        CatWindowTest::TearDown();
        // The last power-off closes the radio on the closer's thread.
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
        radio.reset();
    }

    std::unique_ptr<LoopbackRadio> radio;
};

TEST_F(CatWindowOnAirTest, StrengthOfAnS9ToneReadsS9)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    // Past the start's transient: the pass band holds the tone's level.
    SpectrumPlot *spectrum = window->findChild<SpectrumPlot *>("Spectrum");
    ASSERT_NE(spectrum, nullptr);
    PeakInfo peak{};
    const uint64_t frames_at_start = radio->radio().frames_sent();
    ASSERT_TRUE(wait_for([&] { return radio->radio().frames_sent() > frames_at_start + 400; }));
    ASSERT_TRUE(wait_for([&] {
        spectrum->GetPeakInfo(&peak);
        return std::abs(peak.passband_average - kS9Dbm) < 1.0;
    })) << peak.passband_average;

    const std::string reading = rigctl({"l", "STRENGTH", "l", "RAWSTR"});
    int strength = 0, raw = 0;
    ASSERT_EQ(std::sscanf(reading.c_str(), "%d\n%d", &strength, &raw), 2) << reading;
    std::printf("S9 tone (%.1f dBm in the pass band): STRENGTH %d dB over S9, RAWSTR %d\n",
                peak.passband_average, strength, raw);
    EXPECT_LE(std::abs(strength), 6);  // within an S unit
    EXPECT_NEAR(raw, 15, 1);
    EXPECT_EQ(bridge.from_server().find("?;"), std::string::npos) << bridge.from_client();
}

// A frequency the radio cannot tune, asked by a client: refused, the VFO
// and the radio stay where they were, and so the next power-on starts it.
TEST_F(CatWindowOnAirTest, FrequencyTheRadioCannotTuneIsRefusedAndThePowerCycleStartsTheRadio)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    const double dial = window->vfo_a.demod_hz;
    const std::string display = vfo_a_display().toStdString();
    const auto radio_rx_hz = [&] { return double(radio->radio().register_value(HERMES_VFO_FREQ_RX1)); };
    const double radio_hz = radio_rx_hz();
    CatClient client(bridge.client_path());
    ASSERT_TRUE(client.valid());
    const std::string unchanged = QString::asprintf("FA%011ld;", long(dial)).toStdString();
    client.send("FA99999999999;FA;");
    EXPECT_EQ(client.read_until(unchanged, kWaitMs), "?;" + unchanged);
    QTest::qWait(300);  // a window turn or more
    EXPECT_EQ(window->vfo_a.demod_hz, dial);
    EXPECT_EQ(vfo_a_display().toStdString(), display);
    EXPECT_EQ(radio_rx_hz(), radio_hz);

    window->RunButtonPressed();
    ASSERT_TRUE(wait_for([&] { return !window->run_state.running; }));
    ASSERT_TRUE(DeviceCloser::instance().wait(60000));
    window->RunButtonPressed();
    ASSERT_TRUE(wait_for([&] { return window->run_state.running; }));
    const uint64_t frames = radio->radio().frames_sent();
    EXPECT_TRUE(wait_for([&] { return radio->radio().frames_sent() > frames + 100; })) << "the radio did not start";
    EXPECT_EQ(window->vfo_a.demod_hz, dial);
}

// A client switching band 200 times a second for 20 s, as fast logging
// software tuned from a band map can: the window keeps up with it (its
// clock moves on once the client is done, its memory stays bounded, it shows
// the last frequency asked) and a termination signal still ends it in
// seconds, with its settings written.
TEST_F(CatWindowOnAirTest, BandSwitchingBurstLeavesTheWindowRunningAndATerminationEndsIt)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    CatClient client(bridge.client_path());
    ASSERT_TRUE(client.valid());
    constexpr int kSets = 200 * 20;
    const auto hz = [](int i) { return i % 2 ? 14074000 + i : 7074000 + i; };
    std::atomic<bool> sent{false};
    QElapsedTimer since_sent;  // started by the sender as it ends
    std::thread sender([&] {
        QElapsedTimer paced;
        paced.start();
        for (int i = 0; i < kSets; ++i) {
            while (paced.elapsed() < i * 5)
                QThread::usleep(500);
            client.send(QString::asprintf("FA%011d;", hz(i)).toStdString());
        }
        since_sent.start();
        sent = true;
    });
    // Nothing read meanwhile: sets get no replies.
    while (!sent)
        run_event_loop(100);
    sender.join();
    run_event_loop(5000);
    const double last_hz = hz(kSets - 1);
    EXPECT_EQ(window->vfo_a.demod_hz, last_hz);
    QLabel *status = window->findChild<QLabel *>("StatusLine");
    ASSERT_NE(status, nullptr);
    const QString clock = status->text();
    QElapsedTimer moved;
    moved.start();
    while (status->text() == clock && moved.elapsed() < 3000)
        run_event_loop(50);
    EXPECT_NE(status->text(), clock) << "the clock stands still";
    // Counted on the wall: a window far behind runs its queue before any
    // timer, so its waits above last as long as it is behind.
    EXPECT_LT(since_sent.elapsed(), 10000) << "the window fell behind the client";
    const double rss = resident_mb();
    std::printf("after %d band-switching sets: %.0f MB resident\n", kSets, rss);
    EXPECT_LT(rss, 400.0 + kAllocatorQuarantineMb);

    const QString ini = settings_folder() + "orvex.ini";
    QFile::remove(ini);
    quit_on_termination_signals(*qApp);
    QElapsedTimer ending;
    ending.start();
    ::kill(::getpid(), SIGTERM);
    QTimer::singleShot(10000, qApp, [] { ADD_FAILURE() << "the signal did not end the event loop"; qApp->exit(1); });
    EXPECT_EQ(qApp->exec(), 0);
    window.reset();  // as the program's end: the window saves the settings
    EXPECT_LT(ending.elapsed(), 10000);
    ASSERT_TRUE(QFile::exists(ini));
    QSettings saved(ini, QSettings::IniFormat);
    EXPECT_EQ(saved.value(QString("BAND%1/RxFrequency").arg(kBand20 + 1)).toDouble(), last_hz);
}

// Bursts a client's script sends in one write, each from 40 m: the window
// ends where their commands one by one end (the band change of an FA before a
// later MD, VFO B's set beside FA, BU and BD between modes), the radio tunes
// what VFO A shows, and the reads that follow answer what the panel shows.
TEST_F(CatWindowOnAirTest, BurstsInOneWriteEndWhereTheirCommandsOneByOneEnd)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    CatClient client(bridge.client_path());
    ASSERT_TRUE(client.valid());
    struct Case {
        const char *burst;
        int band;
        int mode;         // -1: the band memory's, which the cases before set
        double vfo_a_hz;  // 0: the band's own
        double vfo_b_hz;  // 0: the band's own
    };
    const Case cases[] = {
        {"FA00014074000;MD3;FA00014075000;", kBand20, MODE_CWL, 14075000.0, 0},
        {"FR0;FT0;FA00014074000;FB00021226930;FA00014075000;", kBand20, -1, 14075000.0, 21226930.0},
        {"FA00014074000;FA00035000000;", kBand20, -1, 35000000.0, 0},
        {"MD5;BU;MD1;BD;", kBand40, MODE_AM, 7100000.0, 0},
        {"BD;MD3;", kBand40 + 1, MODE_CWL, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.burst);
        window->SetBand(0, kBand40);
        window->DigioSetVfoAMode(MODE_USB);
        window->DigioSetVfoAFrequency(7100000.0);
        window->DigioSetSplit(false);
        client.send(std::string(c.burst) + "FA;MD;");
        // The window takes its turns while the reads wait for it.
        std::string replies;
        ASSERT_TRUE(wait_for([&] {
            replies += client.read_for(5);
            return std::count(replies.begin(), replies.end(), ';') == 2;
        })) << replies;
        ASSERT_TRUE(wait_for([] { return digio_instance->SetsApplied(); }));
        EXPECT_EQ(sdr_settings.BandSelect, c.band);
        if (c.mode >= 0) {
            EXPECT_EQ(sdr_settings.ModeSelect, c.mode);
        }
        if (c.vfo_a_hz > 0) {
            EXPECT_EQ(window->vfo_a.demod_hz, c.vfo_a_hz);
        }
        if (c.vfo_b_hz > 0) {
            EXPECT_EQ(window->vfo_b.demod_hz, c.vfo_b_hz);
        }
        const std::string shown = QString::asprintf("FA%011lld;MD%d;", (long long)window->vfo_a.demod_hz,
                                                    digio_mode_digit(sdr_settings.ModeSelect))
                                      .toStdString();
        EXPECT_EQ(replies, shown);
        EXPECT_TRUE(wait_for([&] {
            return double(radio->radio().register_value(HERMES_VFO_FREQ_RX1)) == window->vfo_a.centre_hz;
        })) << radio->radio().register_value(HERMES_VFO_FREQ_RX1);
    }
}

// The window transmitting on the simulated Hermes radio, VFO A on 20 m and
// VFO B on 40 m: what Hamlib reports as the transmit frequency is the one the
// radio was told in its VFO_FREQ_TX1 command, with split off (VFO A) and on
// (VFO B), however split was set and however the radio was keyed, also after
// the PTT poll every logger makes while keyed.
class CatWindowTransmitTest : public CatWindowOnAirTest {
protected:
    static constexpr double kVfoAHz = 14074000.0;
    static constexpr double kVfoBHz = 7050000.0;

    void station(BandSettings &band) override
    {
        band.RxFrequency = band.TxFrequency = kVfoAHz;
        sdr_settings.Tx[0].TxEnabled = true;
    }

    // The frequency of the radio's last VFO_FREQ_TX1 command, once it is hz.
    bool radio_transmits_on(double hz)
    {
        return wait_for([&] { return radio_tx_hz() == hz; });
    }
    double radio_tx_hz() { return double(radio->radio().register_value(HERMES_VFO_FREQ_TX1)); }

    bool split_on() const { return sdr_settings.SplitVfo; }
    void press_split() { window->form()->SplitButton->click(); }

    // Keys or unkeys by CAT or by the MOX button.
    void key(bool on, bool by_cat)
    {
        if (by_cat)
            EXPECT_EQ(rigctl({"T", on ? "1" : "0"}), "");
        else
            window->form()->MoxButton->click();
        ASSERT_TRUE(wait_for([&] { return window->mox_on == (on ? 1 : 0); }));
    }

    SpectrumPlot *spectrum() const { return window->findChild<SpectrumPlot *>("Spectrum"); }
};

TEST_F(CatWindowTransmitTest, HamlibsTransmitFrequencyIsTheOneTheRadioIsTold)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    window->VfoBFreqValueChanged(kVfoBHz, true);
    ASSERT_EQ(window->vfo_a.demod_hz, kVfoAHz);
    struct Case {
        bool split;
        bool split_by_cat;
        bool key_by_cat;
    };
    for (const Case c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, true}, Case{false, false, false}, Case{false, true, false},
                         Case{true, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "split " << (c.split ? "on" : "off") << " set from "
                                          << (c.split_by_cat ? "CAT" : "the panel") << ", keyed by "
                                          << (c.key_by_cat ? "CAT" : "MOX"));
        // From the other state, so the set is a change.
        if (split_on() == c.split)
            press_split();
        if (c.split_by_cat) {
            EXPECT_EQ(rigctl({"S", c.split ? "1" : "0", c.split ? "VFOB" : "VFOA"}), "");
            ASSERT_TRUE(wait_for([&] { return split_on() == c.split; })) << bridge.from_client();
        } else {
            press_split();
            ASSERT_EQ(split_on(), c.split);
        }
        const double tx_hz = c.split ? kVfoBHz : kVfoAHz;
        EXPECT_TRUE(radio_transmits_on(tx_hz)) << radio_tx_hz();

        ASSERT_NO_FATAL_FAILURE(key(true, c.key_by_cat));
        const std::string ptt = rigctl({"t"});
        if (c.key_by_cat) {
            EXPECT_EQ(ptt, "1\n");
        }
        // After the poll: split as set, and the transmit frequency Hamlib
        // reads (the plain frequency too with split off) is the radio's.
        const std::string read = rigctl({"s", "i", "f"});
        long split = -1, reported_tx = 0, reported_rx = 0;
        char vfo[8] = {};
        ASSERT_EQ(std::sscanf(read.c_str(), "%ld\n%7s\n%ld\n%ld", &split, vfo, &reported_tx, &reported_rx), 4)
            << read;
        EXPECT_EQ(split, c.split ? 1 : 0) << bridge.from_client();
        EXPECT_EQ(split_on(), c.split);
        EXPECT_STREQ(vfo, c.split ? "VFOB" : "VFOA");
        EXPECT_EQ(double(reported_tx), tx_hz) << bridge.from_client();
        EXPECT_TRUE(radio_transmits_on(double(reported_tx))) << radio_tx_hz();
        if (!c.split) {
            EXPECT_EQ(reported_rx, reported_tx);
        }
        ASSERT_NO_FATAL_FAILURE(key(false, c.key_by_cat));
    }
    EXPECT_EQ(bridge.from_server().find("?;"), std::string::npos) << bridge.from_client();
}

// Tuning VFO A while keyed: with split off the transmitter and the transmit
// scale follow it; with split on both stay on VFO B, and VFO A's receive
// scale does not come back under the transmitter's trace until receive.
TEST_F(CatWindowTransmitTest, TuningVfoAWhileKeyedKeepsTheTransmitScaleOfTheVfoInUse)
{
    ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
    window->VfoBFreqValueChanged(kVfoBHz, true);
    constexpr double kTunedHz = kVfoAHz + 6000.0;
    SpectrumPlot *panadapter = spectrum();
    ASSERT_NE(panadapter, nullptr);
    const auto shows = [&](double hz) {
        return panadapter->range().min_freq < hz && hz < panadapter->range().max_freq;
    };
    // The span drawn is the stream's rate, zoomed alike on either side.
    const auto span = [&] { return panadapter->range().max_freq - panadapter->range().min_freq; };
    const double rx_span = span();
    const double tx_span = rx_span * sdr_settings.Tx[0].TxSampleRate / sdr_settings.Rx[0].RxSampleRate;
    ASSERT_NE(tx_span, rx_span);
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split on" : "split off");
        if (split_on() != split)
            press_split();
        window->VfoAFreqValueChanged(kVfoAHz, false);
        ASSERT_NO_FATAL_FAILURE(key(true, false));
        window->VfoAFreqValueChanged(kTunedHz, false);
        const double tx_hz = split ? kVfoBHz : kTunedHz;
        EXPECT_TRUE(radio_transmits_on(tx_hz)) << radio_tx_hz();
        // A few frames later, still the transmitter's scale.
        const uint64_t frames = radio->radio().frames_sent();
        ASSERT_TRUE(wait_for([&] { return radio->radio().frames_sent() > frames + 100; }));
        EXPECT_TRUE(shows(tx_hz)) << panadapter->range().min_freq << " .. " << panadapter->range().max_freq;
        EXPECT_EQ(shows(kTunedHz), !split);
        EXPECT_EQ(span(), tx_span);

        ASSERT_NO_FATAL_FAILURE(key(false, false));
        EXPECT_TRUE(shows(kTunedHz));
        EXPECT_EQ(span(), rx_span);
        EXPECT_TRUE(radio_transmits_on(tx_hz)) << radio_tx_hz();
    }
}

// The window on the simulated radio with a CAT client holding its line for
// the whole test, as loggers and digital-mode programs share a radio through
// one: VFO A on 7.074 MHz in USB, inside the 40 m band plan, VFO B on
// 7.200 MHz in LSB, outside it.
class CatWindowHeldLineTest : public CatWindowTransmitTest {
protected:
    static constexpr double kDialHz = 7074000.0;
    static constexpr double kOtherVfoHz = 7200000.0;

    void station(BandSettings &band) override
    {
        band.RxFrequency = kDialHz;
        band.TxFrequency = kOtherVfoHz;
        sdr_settings.Tx[0].TxEnabled = true;
    }

    void SetUp() override
    {
        CatWindowTransmitTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(start_client());
        ASSERT_TRUE(wait_for([&] { return radio->radio().streaming(); }));
        ASSERT_EQ(window->vfo_a.demod_hz, kDialHz);
        ASSERT_EQ(window->vfo_b.demod_hz, kOtherVfoHz);
        // VFO B in a mode of its own, as a band memory can leave it.
        window->SetMode(0, MODE_USB, MODE_LSB);
        ASSERT_EQ(window->form()->VfoBModeLabel->text().toStdString(), "LSB");
    }

    // Starts the client on the line.
    virtual void start_client() = 0;

    bool radio_keyed(bool keyed)
    {
        return wait_for([&] { return radio->radio().keyed() == keyed && receiving == !keyed; });
    }

    void click(QPushButton *button) { button->click(); }

    // What the client reads, asked again until it is `value` or the wait is
    // over: a client that holds the line answers from what it last polled.
    bool client_reads(const std::function<std::string()> &read, const std::string &value, const std::string &what)
    {
        QElapsedTimer timer;
        timer.start();
        std::string got;
        while ((got = read()) != value && timer.elapsed() < kWaitMs)
            QTest::qWait(50);
        if (got != value)
            ADD_FAILURE() << what << " reads " << got << "; the line: " << bridge.from_client();
        return got == value;
    }
};

// Hamlib's daemon holding the line.
class CatWindowKeyingTest : public CatWindowHeldLineTest {
protected:
    void start_client() override
    {
        std::string error;
        ASSERT_TRUE(daemon.start(bridge.client_path(), 57600, kWaitMs, &error)) << error;
    }

    std::string cat(const QStringList &commands) { return daemon.run(commands, kWaitMs); }

    // PTT as a client polls it: the daemon answers from its cache for half a
    // second.
    bool ptt_reads(const std::string &ptt)
    {
        return client_reads([&] { return cat({"t"}); }, ptt + "\n", "t");
    }

    RigctldSession daemon;
};

// Whatever keys the radio, CAT reads it transmitting until it is unkeyed,
// whether the panel or CAT unkeys it; reads change nothing on the way.
TEST_F(CatWindowKeyingTest, PttReadsTheRadiosStateWhateverKeyedIt)
{
    Ui_MainWindow *ui = window->form();
    enum class Key { Mox, Tune, CwMemory, Cat };
    struct Case {
        const char *name;
        Key key;
        bool unkey_by_cat;
    };
    const Case cases[] = {
        {"MOX", Key::Mox, false},           {"MOX", Key::Mox, true},
        {"TUN", Key::Tune, false},          {"TUN", Key::Tune, true},
        {"CW memory", Key::CwMemory, false}, {"CW memory", Key::CwMemory, true},
        {"CAT TX", Key::Cat, false},        {"CAT TX", Key::Cat, true},
    };
    std::strcpy(cw_messages[0].Chars, "CQ CQ CQ DE TEST TEST TEST K");
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "keyed by " << c.name << ", unkeyed from "
                                          << (c.unkey_by_cat ? "CAT" : "the panel"));
        click(c.key == Key::CwMemory ? ui->CWH_Button : ui->USB_Button);
        ASSERT_TRUE(ptt_reads("0"));
        switch (c.key) {
        case Key::Mox: click(ui->MoxButton); break;
        case Key::Tune: click(ui->TuneButton); break;
        // The keyer sends a memory while the radio transmits.
        case Key::CwMemory:
            click(ui->MoxButton);
            click(ui->CW1_Button);
            ASSERT_GT(keyer_instance->GetQueueLength(), 0);
            break;
        case Key::Cat: EXPECT_EQ(cat({"T", "1"}), ""); break;
        }
        ASSERT_TRUE(radio_keyed(true));
        EXPECT_TRUE(ptt_reads("1"));
        // The polls left the transmitter as it was keyed.
        EXPECT_TRUE(radio->radio().keyed());
        EXPECT_EQ(window->mox_on, 1);
        EXPECT_EQ(tune_on, c.key == Key::Tune ? 1 : 0);
        if (c.key == Key::CwMemory) {
            EXPECT_GT(keyer_instance->GetQueueLength(), 0) << "the memory was cut short";
        }
        if (c.unkey_by_cat)
            EXPECT_EQ(cat({"T", "0"}), "");
        else
            click(c.key == Key::Tune ? ui->TuneButton : ui->MoxButton);
        ASSERT_TRUE(radio_keyed(false));
        EXPECT_TRUE(ptt_reads("0"));
        EXPECT_EQ(window->mox_on, 0);
        EXPECT_EQ(tune_on, 0);
    }
    EXPECT_EQ(bridge.from_server().find("?;"), std::string::npos) << bridge.from_client();
}

// A "TX;" while the panel keeps the radio keyed (a logger's PTT over a CW
// memory) leaves it keyed as it is, the memory sending on.
TEST_F(CatWindowKeyingTest, CatTxWhileKeyedKeepsTheMemorySending)
{
    Ui_MainWindow *ui = window->form();
    std::strcpy(cw_messages[0].Chars, "CQ CQ CQ DE TEST TEST TEST K");
    click(ui->CWH_Button);
    click(ui->MoxButton);
    click(ui->CW1_Button);
    ASSERT_TRUE(radio_keyed(true));
    const int queued = keyer_instance->GetQueueLength();
    ASSERT_GT(queued, 0);
    EXPECT_EQ(cat({"T", "1", "t"}), "1\n");
    QApplication::processEvents();
    EXPECT_GT(keyer_instance->GetQueueLength(), 0);
    EXPECT_EQ(ui->CW1_Button->styleSheet().toStdString(), kLookBlue);
    EXPECT_TRUE(radio->radio().keyed());
    EXPECT_EQ(cat({"T", "0"}), "");
    ASSERT_TRUE(radio_keyed(false));
}

// What the operator reads on the form as the transmitter's frequency, mode
// and band plan is the transmitter's: the display under the red TX badge
// while keyed, VFO A's with split off and VFO B's with split on, and with
// split off VFO B's display is marked as not in use, keyed or not. The badge
// follows SPLT switched while keyed.
TEST_F(CatWindowKeyingTest, TheFormShowsWhereTheRadioTransmits)
{
    Ui_MainWindow *ui = window->form();
    struct Side {
        QPushButton *badge;
        QLCDNumber *frequency;
        QLabel *mode;
        QLabel *band;
    };
    const Side vfo_a{ui->VfoAButton, ui->VfoAFrequency, ui->VfoAModeLabel, ui->VfoABandInfo};
    const Side vfo_b{ui->VfoBButton, ui->VfoBFrequency, ui->VfoBModeLabel, ui->VfoBBandInfo};
    const auto red_tx = [](const Side &side) {
        return side.badge->text() == "TX" && side.badge->styleSheet() == kLookFlatRed;
    };
    // The transmitter as the radio has it: the frequency it was told, the
    // mode of the transmit VFO and the band plan at that frequency.
    const auto check_transmitter_shown = [&](bool split) {
        ASSERT_TRUE(radio_transmits_on(split ? kOtherVfoHz : kDialHz)) << radio_tx_hz();
        ASSERT_NE(red_tx(vfo_a), red_tx(vfo_b)) << "one red TX badge";
        const Side &shown = red_tx(vfo_a) ? vfo_a : vfo_b;
        const double mhz = radio_tx_hz() / 1e6;
        EXPECT_EQ(QString::asprintf("%9.5f", shown.frequency->value()).toStdString(),
                  QString::asprintf("%9.5f", mhz).toStdString());
        EXPECT_EQ(shown.mode->text().toStdString(), mode_name(transmit_mode(sdr_settings)));
        const BandPlanEntry *row = band_plan_lookup(mhz);
        EXPECT_EQ(shown.band->text().toStdString(), row ? row->name : "General Coverage");
        EXPECT_TRUE(shown.band->styleSheet().contains(row && row->tx_allowed ? "green" : "red"))
            << shown.band->styleSheet().toStdString();
    };
    const auto check_vfo_b_marked = [&](bool split) {
        const std::string look = split ? "" : kLookNotInUse;
        EXPECT_EQ(vfo_b.frequency->styleSheet().toStdString(), look);
        EXPECT_EQ(vfo_b.mode->styleSheet().toStdString(), look);
        if (!split) {
            EXPECT_EQ(vfo_b.badge->styleSheet().toStdString(), kLookFlatGray);
            EXPECT_EQ(vfo_b.band->styleSheet().toStdString(), kLookFlatGray);
        }
    };
    struct Case {
        bool split;
        bool key_by_cat;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "split " << (c.split ? "on" : "off") << ", keyed by "
                                          << (c.key_by_cat ? "CAT" : "MOX"));
        if (split_on() != c.split)
            press_split();
        check_vfo_b_marked(c.split);
        EXPECT_EQ(vfo_a.badge->text().toStdString(), "RX");
        EXPECT_EQ(vfo_a.badge->styleSheet().toStdString(), kLookFlatGreen);
        if (c.key_by_cat)
            EXPECT_EQ(cat({"T", "1"}), "");
        else
            click(ui->MoxButton);
        ASSERT_TRUE(radio_keyed(true));
        ASSERT_NO_FATAL_FAILURE(check_transmitter_shown(c.split));
        check_vfo_b_marked(c.split);

        // SPLT switched both ways while keyed moves the transmitter and
        // what shows it.
        for (const bool split : {!c.split, c.split}) {
            press_split();
            ASSERT_EQ(split_on(), split);
            ASSERT_NO_FATAL_FAILURE(check_transmitter_shown(split));
            check_vfo_b_marked(split);
        }
        if (c.key_by_cat)
            EXPECT_EQ(cat({"T", "0"}), "");
        else
            click(ui->MoxButton);
        ASSERT_TRUE(radio_keyed(false));
        EXPECT_EQ(vfo_a.badge->text().toStdString(), "RX");
        EXPECT_EQ(vfo_b.badge->styleSheet().toStdString(), c.split ? kLookFlatGreen : kLookFlatGray);
        check_vfo_b_marked(c.split);
    }
}

// flrig's TS-2000 driver holding the line, PTT by CAT: it keys with "TX;"
// and "RX;" and sends "IF;" on every poll, twice a second. flrig 1.4.7
// answers rig.get_ptt from its own last set whatever the IF reply says, so
// what it is told of a radio keyed from the panel is read from the IF
// replies it was sent.
class CatWindowFlrigTest : public CatWindowHeldLineTest {
protected:
    void start_client() override
    {
        ASSERT_TRUE(flrig_available()) << "flrig (Debian flrig, scripts/install-deps.sh) is not installed";
        std::string error;
        ASSERT_TRUE(flrig.start(bridge.client_path(), 57600, kWaitMs, &error)) << error;
    }

    // What flrig answers, asked until it is `value` or the wait is over.
    bool flrig_reads(const std::string &method, const std::string &value)
    {
        return client_reads([&] { return flrig.call(method, kWaitMs); }, value, method);
    }

    // The transmit field of the last IF reply flrig was sent, '?' before
    // the first whole one.
    char last_if_transmit()
    {
        constexpr size_t kIfLength = 38;
        const std::string sent = bridge.from_server();
        const size_t at = sent.rfind("IF");
        return at != std::string::npos && at + kIfLength <= sent.size() && sent[at + kIfLength - 1] == ';'
                   ? sent[at + 28]
                   : '?';
    }

    // Waits until flrig's last IF reply reads transmitting (or receiving).
    bool flrig_told_transmitting(bool on)
    {
        if (wait_for([&] { return last_if_transmit() == (on ? '1' : '0'); }))
            return true;
        ADD_FAILURE() << "the IF replies read " << (on ? "receiving" : "transmitting") << ": "
                      << bridge.from_server();
        return false;
    }

    // Two more polls: flrig has had the answer to the first.
    bool flrig_polled()
    {
        const int polls = bridge.client_sent("IF;");
        return wait_for([&] { return bridge.client_sent("IF;") >= polls + 2; });
    }

    FlrigSession flrig;
};

// However the radio is keyed and unkeyed, from the panel or from flrig, the
// IF replies flrig polls say whether it transmits; flrig's PTT keys and
// unkeys it, also when the panel keyed it, and a "TX;" over the panel's
// keying leaves it keyed as it was.
TEST_F(CatWindowFlrigTest, FlrigIsToldTheRadiosTransmitStateWhateverKeyedIt)
{
    Ui_MainWindow *ui = window->form();
    // flrig has read the rig: VFO A's frequency and mode.
    ASSERT_TRUE(flrig_reads("rig.get_vfo", "7074000"));
    EXPECT_TRUE(flrig_reads("rig.get_mode", "USB"));
    enum class Key { Mox, Tune, Flrig };
    struct Case {
        const char *name;
        Key key;
        bool unkey_by_flrig;
    };
    const Case cases[] = {
        {"MOX", Key::Mox, false},   {"MOX", Key::Mox, true},     {"TUN", Key::Tune, false},
        {"TUN", Key::Tune, true},   {"flrig", Key::Flrig, false}, {"flrig", Key::Flrig, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "keyed by " << c.name << ", unkeyed from "
                                          << (c.unkey_by_flrig ? "flrig" : "the panel"));
        ASSERT_TRUE(flrig_told_transmitting(false));
        switch (c.key) {
        case Key::Mox: click(ui->MoxButton); break;
        case Key::Tune: click(ui->TuneButton); break;
        case Key::Flrig: EXPECT_EQ(flrig.call("rig.set_ptt", 1, kWaitMs), ""); break;
        }
        ASSERT_TRUE(radio_keyed(true));
        EXPECT_TRUE(flrig_told_transmitting(true));
        if (c.key == Key::Flrig) {
            EXPECT_TRUE(flrig_reads("rig.get_ptt", "1"));
        } else if (c.unkey_by_flrig) {
            // A logger keys over the panel's keying before it unkeys.
            EXPECT_EQ(flrig.call("rig.set_ptt", 1, kWaitMs), "");
        }
        // The polls (and the "TX;") left the transmitter as it was keyed.
        ASSERT_TRUE(flrig_polled());
        EXPECT_EQ(last_if_transmit(), '1');
        EXPECT_TRUE(radio->radio().keyed());
        EXPECT_EQ(window->mox_on, 1);
        EXPECT_EQ(tune_on, c.key == Key::Tune ? 1 : 0);
        if (c.unkey_by_flrig)
            EXPECT_EQ(flrig.call("rig.set_ptt", 0, kWaitMs), "");
        else
            click(c.key == Key::Tune ? ui->TuneButton : ui->MoxButton);
        ASSERT_TRUE(radio_keyed(false));
        EXPECT_TRUE(flrig_told_transmitting(false));
        // flrig unkeys what it keyed: its "RX;" leaves a receiving radio so.
        if (c.key == Key::Flrig && !c.unkey_by_flrig) {
            EXPECT_EQ(flrig.call("rig.set_ptt", 0, kWaitMs), "");
        }
        EXPECT_TRUE(flrig_reads("rig.get_ptt", "0"));
        ASSERT_TRUE(flrig_polled());
        EXPECT_FALSE(radio->radio().keyed());
        EXPECT_EQ(window->mox_on, 0);
        EXPECT_EQ(tune_on, 0);
    }
}

}  // namespace
