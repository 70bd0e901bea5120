// The front panel's operating controls on the window, through a recording
// stand-in of the device and DSP layers: each button reaches its operation
// and shows its state, and what the operator set survives a power-on and a
// restart.
#include "panel_fixture.h"
#include "recording_calls.h"

#include "control/digio.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/worker.h"
#include "cw/keyer.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/diversity_pane.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/mode_table.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/vfo.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

#include <memory>

namespace {

// Each test presses the window's slots by name or moves its sliders, then checks the recorded
// calls, the widgets' style sheets and texts, and shared globals such as sdr_settings. The fixture
// builds a window that takes its device for open, and clears the recording afterwards; tests clear
// it again before a step whose calls they read by index. Some tests set run_state.running by hand
// to act as a running radio with no thread behind it, and must set it back to false before the
// window closes. The worker bodies and several globals outlive a window, so they are put back.
class ControlsWindow : public MainWindow {
public:
    using MainWindow::mox_on;
    using MainWindow::record_on;
    using MainWindow::rit_offset;
    using MainWindow::run_state;
    using MainWindow::rx_switches;
    using MainWindow::vfo_a;
    using MainWindow::vfo_a_digit;
    using MainWindow::vfo_b;
    using MainWindow::vfo_b_digit;
    using MainWindow::rit_digit;
    // Runs the resize handler at once with a null event, so the handler must not read its
    // argument.
    void resize_now() { resizeEvent(nullptr); }
    // Takes a point in the window's own coordinates and calls the handler directly, so the result
    // depends neither on mouse tracking nor on which child widget lies under the point.
    void hover(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        mouseMoveEvent(&move);
    }
    // The slot is looked up by name at run time: a renamed slot still compiles and fails here.
    // ASSERT_TRUE leaves only this helper, so the test itself goes on after a failure.
    void press(const char *slot) { ASSERT_TRUE(QMetaObject::invokeMethod(this, slot)) << slot; }
    void move(const char *slot, int value)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(this, slot, Q_ARG(int, value))) << slot;
    }
};

// Stands in for a worker's thread body: idles until told to stop.
void idle_body(Worker *self)
{
    self->body_begin(nullptr);
    // The stop flag is polled, so a stop is noticed within about one sleep.
    while (self->running.load())
        QThread::msleep(2);
    self->body_end();
}

// The settings home is declared first, so it exists before anything that uses it and is destroyed
// last.
class PanelControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test_prepare();
        // The recording is in place before the window is built, so calls made during construction
        // land in it and not in the real layers.
        radio_calls_use(&calls);
        open_window();
    }
    void TearDown() override
    {
        // The window goes while the recording is still installed, because closing may make calls
        // too. The worker bodies are process-wide, and a test may have replaced them with
        // idle_body, so both are restored for the next test.
        close_window();
        radio_calls_use(nullptr);
        worker_set_body(WORKER_DIGIO, digio_body);
        sdr_thread_register();
    }
    void open_window()
    {
        window = std::make_unique<ControlsWindow>();
        // No device is really opened; the flag alone makes the controls behave as if one were.
        window->run_state.device_open = true;
        // Drops the calls of the construction, so that index 0 is the first call the test itself
        // causes.
        calls.calls.clear();
    }
    void close_window()
    {
        // A stopped window is told that its device is closed, since none was opened for it. A
        // window still marked as running keeps the flag.
        if (window && !window->run_state.running)
            window->run_state.device_open = false;
        window.reset();
    }
    // A missing widget is recorded as a failure, and the window itself is returned in its place,
    // so callers can use the result without a null check.
    QWidget *button(const char *name)
    {
        QWidget *b = window->findChild<QWidget *>(name);
        EXPECT_NE(b, nullptr) << name;
        return b ? b : window.get();
    }
    // Compares the whole style sheet, so a button in any other look, such as the red of VfoBButton
    // while transmitting, counts as not lit.
    bool lit(const char *name) { return button(name)->styleSheet() == QLatin1String(kLookBlue); }

    ScopedHome home;
    RecordingCalls calls;
    std::unique_ptr<ControlsWindow> window;
    // Read when the fixture object is built, before a test body can replace it.
    const WorkerBody digio_body = worker_body(WORKER_DIGIO);
};

// Each button is pressed twice, on and then off. For the NR row the first press must record
// dsprx_set_nr, light NR_Button and put NR in the label; the second must undo the light and the
// label.
TEST_F(PanelControlsTest, EveryDspButtonReachesItsOperationAndShowsItsState)
{
    struct Row {
        const char *slot;
        const char *button;
        const char *operation;
        const char *attribute;  // in the receiver label while on; null: none
    };
    const Row rows[] = {
        {"NR_ButtonPressed", "NR_Button", "dsprx_set_nr", "NR"},
        {"NR2_ButtonPressed", "NR2_Button", "dsprx_set_nr2", nullptr},
        {"ANF_ButtonPressed", "ANF_Button", "dsprx_set_anf", "ANF"},
        {"NB1_ButtonPressed", "NB1_Button", "dsprx_set_nb1", "NB1"},
        {"NB2_ButtonPressed", "NB2_Button", "dsprx_set_nb2", "NB2"},
        {"SNB_ButtonPressed", "SNB_Button", "dsprx_set_snb", "SNB"},
        {"BIN_ButtonPressed", "BIN_Button", "dsprx_set_binaural", nullptr},
        {"MuteButtonPressed", "MuteButton", "dsprx_set_mute", nullptr},
        {"MonButtonPressed", "MonButton", "dsptx_monitor_on", nullptr},
    };
    auto *label = window->findChild<QLabel *>("VfoAAttributes");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.slot);
        calls.calls.clear();
        window->press(r.slot);
        ASSERT_TRUE(calls.called(r.operation));
        // The first argument is the channel, 0 in each row.
        EXPECT_EQ(calls.of(r.operation)[0].args[0], 0);
        EXPECT_TRUE(lit(r.button));
        if (r.attribute) {
            EXPECT_TRUE(label->text().contains(r.attribute)) << label->text().toStdString();
        }
        window->press(r.slot);
        EXPECT_FALSE(lit(r.button));
        if (r.attribute) {
            EXPECT_FALSE(label->text().contains(r.attribute));
        }
    }
    // Switching the monitor off is an operation of its own. Its row is the last and the recording
    // is cleared only at the start of a row, so the second press is still in it.
    EXPECT_TRUE(calls.called("dsptx_monitor_off"));
}

TEST_F(PanelControlsTest, EverySliderReachesItsOperationWhileRunning)
{
    struct Row {
        const char *slider;
        const char *operation;
        // True where the operation is sent even with the radio stopped.
        bool stopped_too;
    };
    const Row rows[] = {
        {"VolGainSlider", "dsprx_set_panel_gain", false}, {"MicGainSlider", "dsptx_audio_gain", false},
        {"MonGainSlider", "dsptx_mon_gain", true},        {"RxVacGainSlider", "dsprx_vac_gain", false},
        {"TxVacGainSlider", "dsptx_vac_gain", false},     {"SquelchSlider", "dsprx_set_squelch", false},
    };
    for (bool running : {false, true}) {
        window->run_state.running = running;
        for (const Row &r : rows) {
            SCOPED_TRACE(r.slider);
            auto *slider = window->findChild<QSlider *>(r.slider);
            ASSERT_NE(slider, nullptr);
            calls.calls.clear();
            // A slider signals only a change of value, so the target must differ from the present
            // one: a slider left at 33 by the first pass is moved to 34 in the second.
            const int value = slider->value() == 33 ? 34 : 33;
            slider->setValue(value);
            EXPECT_EQ(calls.called(r.operation), running || r.stopped_too);
            // The squelch setting is stored in both passes, although the operation is sent only
            // while running.
            if (std::string(r.slider) == "SquelchSlider") {
                EXPECT_EQ(sdr_settings.SquelchSetting, value);
            }
        }
    }
    window->run_state.running = false;
}

TEST_F(PanelControlsTest, MoxAndTuneShowTheTransmitterAndReturnToReceive)
{
    // Set here so that the test does not depend on the default.
    sdr_settings.Tx[0].TxEnabled = true;
    window->press("MoxButtonPressed");
    EXPECT_TRUE(lit("MoxButton"));
    EXPECT_EQ(button("VfoBButton")->styleSheet(), QLatin1String(kLookFlatRed));
    EXPECT_FALSE(receiving);
    window->press("MoxButtonPressed");
    EXPECT_FALSE(lit("MoxButton"));
    EXPECT_EQ(button("VfoBButton")->styleSheet(), QLatin1String(kLookFlatGreen));
    EXPECT_TRUE(receiving);

    window->press("TuneButtonPressed");
    EXPECT_TRUE(lit("TuneButton"));
    // Tune keys the transmitter as well, so both buttons light.
    EXPECT_TRUE(lit("MoxButton"));
    // The CAT server ends it: the carrier ends with it.
    calls.calls.clear();
    window->SetTxRx(0);
    EXPECT_FALSE(lit("TuneButton"));
    EXPECT_EQ(tune_on, 0);
    // The last argument switches the tone: 0 is off.
    EXPECT_EQ(calls.of("dsptx_set_postgen").at(0).args.back(), 0);

    // With the device closed a press of MOX changes nothing: the window stays in receive.
    window->run_state.device_open = false;
    window->press("MoxButtonPressed");
    EXPECT_FALSE(lit("MoxButton"));
    EXPECT_TRUE(receiving);
}

// A CW memory lights alone; in the CW modes it is queued, and every switch
// between receive and transmit empties the queue and the highlight.
TEST_F(PanelControlsTest, CwMemoriesLightAndQueueInTheCwModesOnly)
{
    ASSERT_NE(keyer_instance, nullptr);
    // Starts from an empty queue, so the lengths below come from this test's own presses.
    keyer_instance->Flush();
    for (int k = 1; k <= kNumCwMessages; ++k) {
        // The byte array has to live in a variable, because press gets only a pointer into it.
        const QByteArray slot = QString("CW%1_ButtonPressed").arg(k).toLatin1();
        window->press(slot.constData());
        for (int j = 1; j <= kNumCwMessages; ++j)
            EXPECT_EQ(lit(QString("CW%1_Button").arg(j).toLatin1().constData()), j == k) << k << " " << j;
    }
    EXPECT_EQ(keyer_instance->GetQueueLength(), 0);  // USB: nothing queued

    // The array counts from 0 and the buttons from 1, so entry 2 is the text of CW3.
    std::strcpy(cw_messages[2].Chars, "TEST");
    window->press("CWL_ButtonPressed");
    window->press("CW3_ButtonPressed");
    EXPECT_GT(keyer_instance->GetQueueLength(), 0);
    sdr_settings.Tx[0].TxEnabled = true;
    window->press("MoxButtonPressed");
    EXPECT_EQ(keyer_instance->GetQueueLength(), 0);
    EXPECT_FALSE(lit("CW3_Button"));
    window->press("MoxButtonPressed");

    // The highlight goes at the status tick once the keyer has sent it all;
    // with no SDR thread running nothing is sent until the queue is emptied.
    std::strcpy(cw_messages[4].Chars, "CQ");
    window->press("CW5_ButtonPressed");
    // The queue still holds the text at this tick, so the highlight stays; the tick after Flush
    // finds it empty and removes the highlight.
    window->StatusTick();
    EXPECT_TRUE(lit("CW5_Button"));
    keyer_instance->Flush();
    window->StatusTick();
    EXPECT_FALSE(lit("CW5_Button"));
}

TEST_F(PanelControlsTest, OneMemoryBankShowsAtATime)
{
    // isVisibleTo asks whether the button would show if the window did, so the window need not be
    // shown.
    auto shown = [&](int k) {
        return button(QString("CW%1_Button").arg(k).toLatin1().constData())->isVisibleTo(window.get());
    };
    for (int bank : {0, 1, 0}) {
        // Eight memories make a bank: memory 8 gives 7 / 8 = 0, memory 9 gives 8 / 8 = 1. The
        // third round shows that the button wraps from bank 1 to bank 0.
        for (int k = 1; k <= kNumCwMessages; ++k)
            EXPECT_EQ(shown(k), (k - 1) / 8 == bank) << "bank " << bank << " memory " << k;
        window->press("BankButtonPressed");
    }
    // No memory belongs to bank 2, so all of them are hidden.
    window->SetKeyerBank(2);
    for (int k = 1; k <= kNumCwMessages; ++k)
        EXPECT_FALSE(shown(k));
}

// Every retune, inside the span or re-centred, on VFO A or B, is what the
// next power-on tunes the device to.
TEST_F(PanelControlsTest, TuningIsKeptForTheNextPowerOn)
{
    // The device starts closed, so that the power button below goes through the whole start with
    // its configuration calls.
    window->run_state.device_open = false;
    const double centre = window->vfo_a.centre_hz;
    window->CenterFrequency(centre + 300000.0);          // a ruler drag
    // Moves only the receive frequency: the centre stays at +300000 and the offset becomes 302500
    // - 300000 = 2500 Hz, which is why RxFrequency is compared with the centre.
    window->DemodFrequency(centre + 302500.0, false);    // inside the span
    // Digit 6 is the 1 kHz digit.
    window->vfo_b_digit = 6;
    window->VfoDigitChange(1);                           // VFO B one kHz up
    const double tx = window->vfo_b.centre_hz;
    EXPECT_EQ(sdr_settings.Rx[0].RxFrequency, centre + 300000.0);
    EXPECT_EQ(sdr_settings.Tx[0].TxFrequency, tx);

    // Both threads get a body that only waits for its stop, so the start and the stop run in full
    // without a radio or a serial line.
    worker_set_body(WORKER_SDR, idle_body);
    worker_set_body(WORKER_DIGIO, idle_body);
    calls.calls.clear();
    window->RunButtonPressed();
    ASSERT_TRUE(window->run_state.running);
    EXPECT_EQ(calls.of("sdrio_rx_config").at(0).args[1], centre + 300000.0);
    // The transmitter's configuration is checked only if the settings enable it.
    if (sdr_settings.Tx[0].TxEnabled) {
        EXPECT_EQ(calls.of("sdrio_tx_config").at(0).args[1], tx);
    }
    // The offset inside the span reaches the receive channel at the start.
    EXPECT_EQ(calls.of("dsprx_set_freq_shift").at(0).args, (std::vector<double>{0, 1, 2500}));
    // Stops the radio before the fixture closes the window; the idle bodies end at this stop.
    window->RunButtonPressed();
    EXPECT_FALSE(window->run_state.running);
}

TEST_F(PanelControlsTest, ModeAndFilterComeBackAfterARestart)
{
    window->press("LSB_ButtonPressed");
    // Pressed after the mode, and stored counting from 0: F3 is filter 2.
    window->press("F3_ButtonPressed");
    close_window();
    open_window();
    EXPECT_EQ(sdr_settings.ModeSelect, MODE_LSB);
    EXPECT_EQ(sdr_settings.FilterSelect, 2);
    EXPECT_TRUE(lit("LSB_Button"));
    EXPECT_TRUE(lit("F3_Button"));
    // A second round with another mode and filter, so that a fixed default could not pass both.
    window->press("AM_ButtonPressed");
    window->press("F7_ButtonPressed");
    close_window();
    open_window();
    EXPECT_EQ(sdr_settings.ModeSelect, MODE_AM);
    EXPECT_TRUE(lit("F7_Button"));
}

// The pane shows gain 1.00 at start; the mixer gets what it shows.
TEST_F(PanelControlsTest, DiversityMixerStartsWithWhatThePaneShows)
{
    ASSERT_NE(diversity_pane, nullptr);
    double shown = 0;
    diversity_pane->GetGain(&shown);
    // The flag is a global that outlives the window, so it is set to off to make the next press
    // the one that switches on.
    diversity_on = false;
    window->DiversityButtonPressed();
    ASSERT_TRUE(calls.called("dsprx_set_diversity"));
    EXPECT_EQ(calls.of("dsprx_set_diversity")[0].args[1], shown);
    // Argument 1 is the gain and argument 4 the on switch.
    EXPECT_EQ(calls.of("dsprx_set_diversity")[0].args[4], 1);
    window->DiversityButtonPressed();
    diversity_on = false;
}

TEST_F(PanelControlsTest, RitShiftsTheReceiverAndXitTheTransmitter)
{
    sdr_settings.Tx[0].TxEnabled = true;
    window->RitFreqValueChanged(500);  // RIT off: taken nowhere
    EXPECT_EQ(window->rit_offset, 0);
    EXPECT_FALSE(calls.called("dsprx_set_freq_shift"));

    window->press("RitButtonPressed");
    EXPECT_TRUE(lit("RitButton"));
    window->RitFreqValueChanged(500);
    // The shift sent is the sum of the offset inside the span and the RIT offset.
    EXPECT_EQ(calls.of("dsprx_set_freq_shift").back().args,
              (std::vector<double>{0, 1, window->vfo_a.offset_hz + 500}));
    EXPECT_EQ(window->findChild<QLCDNumber *>("RitFrequency")->property("value").toDouble(), 500);

    // Ten steps of the 1000 Hz digit stop at +9999.
    window->rit_digit = 0;
    for (int i = 0; i < 10; ++i)
        window->VfoDigitChange(1);
    EXPECT_EQ(window->rit_offset, 9999);
    // No RIT digit remains selected.
    window->rit_digit = -1;

    window->run_state.running = true;
    calls.calls.clear();
    window->press("XitButtonPressed");
    EXPECT_TRUE(lit("XitButton"));
    // XIT adds the same 9999 Hz to the transmit frequency, and the CAT server's object reports it;
    // the second press sends the frequency without it.
    EXPECT_EQ(calls.of("sdrio_set_tx_frequency").at(0).args[1], window->vfo_b.centre_hz + 9999);
    EXPECT_EQ(digio_instance->XitFrequency(), 9999);
    window->press("XitButtonPressed");
    EXPECT_EQ(calls.of("sdrio_set_tx_frequency").back().args[1], window->vfo_b.centre_hz);
    window->run_state.running = false;

    window->press("RitButtonPressed");
    // Switching RIT off also clears its offset.
    EXPECT_EQ(window->rit_offset, 0);
    window->press("ClrButtonPressed");
}

TEST_F(PanelControlsTest, ResizeWhileRunningGivesTheAnalyzerTheNewWidth)
{
    window->resize(1400, 900);
    window->show();
    window->run_state.running = true;
    // Drops the calls of the first sizing, so that only the new width counts.
    calls.calls.clear();
    window->resize(1900, 900);
    QApplication::processEvents();
    // Runs the handler once more directly, so the check does not depend on when the window system
    // delivers its event.
    window->resize_now();
    int top = 0, bottom = 0, width = 0, height = 0;
    // The analyzer is compared with the plot's own drawing area, not with the window's 1900
    // pixels. The last call counts, since one resize may cause several.
    window->findChild<SpectrumPlot *>("Spectrum")->GetSpectrumGeometry(&top, &bottom, &width, &height);
    ASSERT_TRUE(calls.called("dsprx_set_analyzer"));
    EXPECT_EQ(calls.of("dsprx_set_analyzer").back().args[1], width);
    EXPECT_EQ(calls.of("dsprx_set_analyzer").back().args[2], height);
    window->run_state.running = false;
}

TEST_F(PanelControlsTest, RecordLightsOnlyWhenTheRecordingStarted)
{
    window->press("RecordButtonPressed");
    EXPECT_TRUE(lit("RecordButton"));
    window->press("RecordButtonPressed");
    EXPECT_FALSE(lit("RecordButton"));
    EXPECT_TRUE(calls.called("dsprx_record_stop"));
    // Makes the named operation report failure from here on; the button must then stay dark and
    // record_on stay 0.
    calls.fail = {"dsprx_record_start"};
    window->press("RecordButtonPressed");
    EXPECT_FALSE(lit("RecordButton"));
    EXPECT_EQ(window->record_on, 0);
    // Closed device: armed for the next start, and lit.
    window->run_state.device_open = false;
    window->press("RecordButtonPressed");
    EXPECT_TRUE(lit("RecordButton"));
    for (const char *slot : {"PlayButtonPressed", "RewindButtonPressed", "ForwardButtonPressed"})
        window->press(slot);
    EXPECT_TRUE(lit("PlayButton"));
    EXPECT_TRUE(lit("RewindButton"));
    EXPECT_TRUE(lit("ForwardButton"));
}

TEST_F(PanelControlsTest, SpectrumControls)
{
    // Peak and average exclude each other: lighting one puts out the other.
    window->press("PeakButtonPressed");
    EXPECT_TRUE(lit("PeakButton"));
    EXPECT_FALSE(lit("AvgButton"));
    window->press("AvgButtonPressed");
    EXPECT_TRUE(lit("AvgButton"));
    EXPECT_FALSE(lit("PeakButton"));

    const double centre = window->vfo_a.centre_hz;
    window->DemodFrequency(centre + 4000.0, false);
    // The received frequency becomes the new centre, so the 4000 Hz offset moves into the centre
    // and drops to 0.
    window->press("CenterButtonPressed");
    EXPECT_EQ(window->vfo_a.centre_hz, centre + 4000.0);
    EXPECT_EQ(window->vfo_a.offset_hz, 0);

    window->run_state.running = true;
    calls.calls.clear();
    window->findChild<QSlider *>("ZoomSlider")->setValue(50);
    window->findChild<QSlider *>("PanSlider")->setValue(20);
    EXPECT_EQ(sdr_settings.ZoomSlider, 50);
    EXPECT_EQ(sdr_settings.PanSlider, 20);
    ASSERT_TRUE(calls.called("dsprx_set_analyzer"));
    // Slider values are sent as fractions of 100: pan 20 is 0.2 in argument 3, zoom 50 is 0.5 in
    // argument 4.
    EXPECT_EQ(calls.of("dsprx_set_analyzer").back().args[3], 0.2);
    EXPECT_EQ(calls.of("dsprx_set_analyzer").back().args[4], 0.5);
    window->run_state.running = false;
    window->findChild<QSlider *>("SpectrumSlider")->setValue(3);
    window->findChild<QSlider *>("WaterfallSlider")->setValue(-90);
    EXPECT_EQ(sdr_settings.SpectrumSlider, 3);
    EXPECT_EQ(sdr_settings.WaterfallSlider, -90);
}

// The pointer over the upper half of a digit marks that digit, and a click
// steps it: every digit of VFO A and of the RIT display, wherever the
// layout put the displays.
TEST_F(PanelControlsTest, EachDigitUnderThePointerIsTheOneThatSteps)
{
    window->resize(1500, 900);
    window->show();
    // The layout must have placed the displays before their positions are read.
    QApplication::processEvents();
    window->run_state.device_open = false;
    // A radio that tunes every digit's step up from VFO A.
    std::strcpy(sdr_settings.DeviceName, "demo");
    struct Display {
        const char *name;
        int digits;
        // The two functions give a digit's cell in the display and its step in Hz, so one loop
        // serves both displays.
        int (*cell_of)(int);
        double (*step)(int);
    };
    for (const Display &d : {Display{"VfoAFrequency", kVfoDigits, vfo_digit_cell, vfo_digit_step_hz},
                             Display{"RitFrequency", kRitDigits, rit_digit_cell, rit_digit_step_hz}}) {
        auto *lcd = window->findChild<QLCDNumber *>(d.name);
        const QRect content = lcd->contentsRect();
        for (int digit = 0; digit < d.digits; ++digit) {
            SCOPED_TRACE(testing::Message() << d.name << " digit " << digit);
            const LcdCell cell = lcd_cell(content.width(), content.height(), lcd->digitCount(),
                                          d.cell_of(digit));
            // The horizontal centre of the digit's cell at the top edge; a quarter of the height
            // below it is in the upper half, three quarters in the lower.
            const QPoint middle = content.topLeft() + QPoint(cell.left + cell.width / 2, 0);
            const double before_a = window->vfo_a.demod_hz;
            const double before_rit = window->rit_offset;
            // Converts from the display's coordinates to the window's, which hover expects.
            window->hover(lcd->mapTo(window.get(), middle + QPoint(0, content.height() / 4)));
            // A change of 0 takes its direction from the half the pointer is over.
            window->VfoDigitChange(0);  // a click on the upper half: up
            const bool vfo = d.cell_of == vfo_digit_cell;
            // For VFO digit 6 the difference must be 1000 Hz, and likewise for RIT digit 0.
            EXPECT_EQ(vfo ? window->vfo_a.demod_hz - before_a : window->rit_offset - before_rit,
                      d.step(digit));
            window->hover(lcd->mapTo(window.get(), middle + QPoint(0, 3 * content.height() / 4)));
            // Stepping back also restores the value from which the next digit starts.
            window->VfoDigitChange(0);  // lower half: back down
            EXPECT_EQ(vfo ? window->vfo_a.demod_hz : window->rit_offset, vfo ? before_a : before_rit);
        }
    }
}

// What a window creates it releases when it goes, so a second window in the
// same process starts with its own; what was handed in stays its owner's.
TEST_F(PanelControlsTest, WindowReleasesWhatItCreated)
{
    ASSERT_NE(keyer_instance, nullptr);
    ASSERT_NE(digio_instance, nullptr);
    ASSERT_NE(diversity_pane, nullptr);
    close_window();
    EXPECT_EQ(keyer_instance, nullptr);
    EXPECT_EQ(digio_instance, nullptr);
    EXPECT_EQ(diversity_pane, nullptr);

    KeyerClass own(48000, 20);
    // Set before the window is built, which then uses this keyer and does not create one.
    keyer_instance = &own;
    open_window();
    EXPECT_EQ(keyer_instance, &own);
    EXPECT_NE(digio_instance, nullptr);
    std::strcpy(cw_messages[0].Chars, "CQ");
    window->press("CWL_ButtonPressed");
    window->press("CW1_ButtonPressed");
    EXPECT_GT(own.GetQueueLength(), 0);
    // The window must go before own does, as it still uses that keyer.
    close_window();
    EXPECT_EQ(keyer_instance, &own);
    // With the pointer cleared, the next window has to create its own keyer. This also keeps the
    // global from pointing at a local object after the test.
    keyer_instance = nullptr;
    open_window();
    EXPECT_NE(keyer_instance, nullptr);
    EXPECT_NE(keyer_instance, &own);
}

}  // namespace
