// The MIDI controller on a real window: short messages from a stand-in MIDI
// device, fired on a thread of their own as the device's input thread fires
// them, step the VFO digits, the bands and the RIT through the map file, and
// a flood of them reaches the window merged.
#include "panel_fixture.h"
#include "recording_calls.h"

#include "control/midi_mapper.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/cpu_load.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "tests/control/fake_midi_backend.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class MidiWindow : public MainWindow {
public:
    using MainWindow::rit_offset;
    using MainWindow::rit_on;
    using MainWindow::run_state;
    using MainWindow::vfo_a;
    using MainWindow::vfo_b;
    Ui_MainWindow *form() const { return ui; }
    QString status_line_text() const { return status_line->text(); }
};

constexpr char kMap[] = R"(<?xml version="1.0"?>
<controller><name>Deck</name><author>Test</author>
  <key>a</key><label>StepA</label><function>VfoAStepUp</function><status>0x90</status><midino>0x01</midino>
  <key>b</key><label>BandUp</label><function>BandUp</function><status>0x90</status><midino>0x02</midino>
  <key>c</key><label>BandDown</label><function>BandDown</function><status>0x90</status><midino>0x03</midino>
  <key>d</key><label>Rit</label><function>RitEnable</function><status>0x90</status><midino>0x04</midino>
  <key>e</key><label>JogA</label><function>VfoAControl</function><status>0xB0</status><midino>0x06</midino>
  <key>f</key><label>JogB</label><function>VfoBControl</function><encoding>BinaryOffset</encoding>
  <status>0xB1</status><midino>0x06</midino>
  <key>g</key><label>RitWheel</label><function>RitControl</function><status>0xB0</status><midino>0x0A</midino>
  <key>h</key><label>Volume</label><function>VolumeControl</function><status>0xB0</status><midino>0x07</midino>
</controller>
)";

uint32_t message(uint8_t status, uint8_t data1, uint8_t data2)
{
    return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

class MidiWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test_prepare();
        QFile map(settings_folder() + "deck.midi.xml");
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write(kMap);
        map.close();
        sdr_settings.MidiEnabled = true;
        sdr_settings.MidiConsole = false;
        std::snprintf(sdr_settings.MidiMapFile, sizeof sdr_settings.MidiMapFile, "deck.midi.xml");
        settings_save("orvex.ini", sdr_settings);
        window = std::make_unique<MidiWindow>();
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

    // As the device's input thread delivers them; then every queued call of
    // the handler has run.
    void play(const std::vector<uint32_t> &messages)
    {
        std::thread device([&] {
            for (uint32_t m : messages)
                ASSERT_TRUE(midi.fire(m));
        });
        device.join();
        QCoreApplication::sendPostedEvents();
    }
    static std::vector<uint32_t> times(int n, uint32_t m) { return std::vector<uint32_t>(size_t(n), m); }

    ScopedHome home;
    FakeMidiBackend midi{1, 2};
    RecordingCalls calls;
    std::unique_ptr<MidiWindow> window;
};

TEST_F(MidiWindowTest, JogWheelsStepTheMarkedDigitOfEitherVfo)
{
    const double a = window->vfo_a.demod_hz;
    play(times(9, message(0xB0, 0x06, 127)));
    EXPECT_EQ(window->vfo_a.demod_hz, a);  // nine ticks: nothing yet
    play(times(1, message(0xB0, 0x06, 127)));
    EXPECT_EQ(window->vfo_a.demod_hz, a - 10.0);
    LogCapture log;
    play({message(0x90, 0x01, 0x7F)});  // one digit left: 100 Hz steps
    EXPECT_TRUE(log.has("VfoAStep is: 7"));  // MidiDebug on, no console: the debug log
    play(times(10, message(0xB0, 0x06, 1)));
    EXPECT_EQ(window->vfo_a.demod_hz, a + 90.0);
    EXPECT_EQ(window->form()->VfoAFrequency->value(), (a + 90.0) / 1e6);

    // VFO B's wheel sends in binary offset: 63 is down, 65 up.
    const double b = window->vfo_b.demod_hz;
    play(times(10, message(0xB1, 0x06, 65)));
    EXPECT_EQ(window->vfo_b.demod_hz, b + 10.0);
    play(times(20, message(0xB1, 0x06, 63)));
    EXPECT_EQ(window->vfo_b.demod_hz, b - 10.0);
    EXPECT_EQ(window->vfo_a.demod_hz, a + 90.0);  // the other VFO stays
}

TEST_F(MidiWindowTest, ButtonsStepTheBandsAndSwitchRitWhoseWheelMovesTheOffset)
{
    Ui_MainWindow *ui = window->form();
    window->SetBand(0, 5);  // "20"
    play({message(0x90, 0x02, 0x7F)});
    EXPECT_EQ(sdr_settings.BandSelect, 4);
    EXPECT_EQ(ui->B5_Button->styleSheet(), kLookBlue);
    play({message(0x90, 0x03, 0x00)});  // velocity 0 presses too
    EXPECT_EQ(sdr_settings.BandSelect, 5);
    EXPECT_EQ(window->vfo_a.demod_hz, sdr_settings.Band[5].RxFrequency);

    play({message(0x90, 0x04, 0x7F)});
    EXPECT_EQ(window->rit_on, 1);
    EXPECT_EQ(ui->RitButton->styleSheet(), kLookBlue);
    calls.calls.clear();
    play({message(0xB0, 0x0A, 1), message(0xB0, 0x0A, 1), message(0xB0, 0x0A, 64),
          message(0xB0, 0x0A, 127), message(0xB0, 0x0A, 1)});
    EXPECT_EQ(window->rit_offset, 2.0);
    EXPECT_EQ(calls.of("dsprx_set_freq_shift").back().args[2], window->vfo_a.offset_hz + 2.0);
    play({message(0x80, 0x04, 0x00)});  // a note off does nothing
    EXPECT_EQ(window->rit_on, 1);

    play({message(0xB0, 0x07, 127)});
    EXPECT_EQ(ui->VolGainSlider->value(), ui->VolGainSlider->maximum());
    play({message(0xB0, 0x07, 0)});
    EXPECT_EQ(ui->VolGainSlider->value(), ui->VolGainSlider->minimum());
}

// A burst before the window takes any: all of it waits merged, far beyond
// what a ring of single messages could hold, and the window takes it in one
// turn.
TEST_F(MidiWindowTest, ABurstBeforeTheWindowTurnsIsTakenWhole)
{
    play(times(5000, message(0xB0, 0x0A, 1)));
    EXPECT_EQ(window->rit_offset, 5000.0);
    play({message(0xB0, 0x0A, 1)});
    EXPECT_EQ(window->rit_offset, 5001.0);
}

// 10 000 jog messages in one second, as a controller's fast spin sends them,
// while the window runs its event loop and each VFO step costs it 5 ms, as
// in a running window (the panadapter, the displays, the radio): the VFO
// moves by every tick and the window never stands still long enough to stop
// its clock.
TEST_F(MidiWindowTest, AJogFloodMovesTheVfoByAllItsTicksAndTheClockKeepsGoing)
{
    calls.on_call = [](const std::string &name) {
        if (name == "dsprx_set_freq_shift")
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    QElapsedTimer first_tick;
    first_tick.start();
    while (window->status_line_text().isEmpty() && first_tick.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(window->status_line_text().isEmpty()) << "the clock never showed";

    constexpr int kMessages = 10000;
    const double a = window->vfo_a.demod_hz;
    std::atomic<bool> flooding{true};
    std::thread device([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i) {
            if (i % 10 == 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(100 * i));
            midi.fire(message(0xB0, 0x06, 1));
        }
        flooding = false;
    });

    QElapsedTimer since_turn;
    qint64 longest_stand_ms = 0;
    int late_clocks = 0;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        longest_stand_ms = std::max(longest_stand_ms, since_turn.restart());
        // It ticks once a second: the second it shows is at most two old.
        const QString shown = window->status_line_text().left(24);
        const std::time_t now = std::time(nullptr);
        bool current = false;
        for (std::time_t t = now - 2; t <= now; ++t)
            current = current || status_line_text(t, 0.0, 0.0).left(24) == shown;
        late_clocks += current ? 0 : 1;
    });
    sampler.start(10);
    since_turn.start();
    while (flooding)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    device.join();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(window->vfo_a.demod_hz, a + kMessages);  // a tick is 1 Hz at the 10 Hz digit
    EXPECT_EQ(window->form()->VfoAFrequency->value(), (a + kMessages) / 1e6);
    EXPECT_LT(longest_stand_ms, 500) << "the window stood still";
    EXPECT_EQ(late_clocks, 0);
    std::printf("jog flood: longest stand of the window %lld ms\n", (long long)longest_stand_ms);
}

}  // namespace
