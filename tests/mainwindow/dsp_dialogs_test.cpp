// The "NB" and "DSP" menu actions open their dialogs; a DSP set-up accepted
// while the radio runs reaches the analyzers and the equalisers through the
// DSP layers, down to a recording stand-in of the engine.
#include "core/settings.h"
#include "core/settings_file.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/dsp/fake_wdsp.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>

#include <memory>

namespace {

// Makes two members of MainWindow public, so that tests can set the running flag and reach the
// menu actions without starting a radio.
class DialogWindow : public MainWindow {
public:
    using MainWindow::run_state;
    using MainWindow::ui;
};

// ASSERT_NE returns from this helper alone, not from the test that called it. A missing bar is
// therefore recorded as a failure, and the dialog's callback still goes on to press its button and
// end the modal loop.
void move_bar(QDialog *dialog, const char *name, int value)
{
    auto *bar = dialog->findChild<QScrollBar *>(name);
    ASSERT_NE(bar, nullptr) << name;
    bar->setValue(value);
}

class DspDialogsTest : public ::testing::Test {
protected:
    // The settings are changed and saved before the window is built, so it meets the same values
    // in memory and in the file. The engine's recording is cleared last, which keeps calls made
    // while building the window out of the tests' counts.
    void SetUp() override
    {
        ensure_application();
        settings_folder_create();
        settings_load("orvex.ini", sdr_settings);
        sdr_settings.MidiEnabled = false;
        sdr_settings.Rx[0].RxChannel = 0;
        sdr_settings.Rx[1].RxChannel = 1;
        sdr_settings.Rx[0].RxEnabled = true;
        sdr_settings.Rx[1].RxEnabled = true;
        sdr_settings.Tx[0].TxEnabled = true;
        settings_save("orvex.ini", sdr_settings);
        window = std::make_unique<DialogWindow>();
        fake_wdsp_reset();
    }
    void TearDown() override
    {
        // Tests set this flag by hand with nothing started behind it, so it is cleared before the
        // window is destroyed and its closing finds a stopped radio.
        window->run_state.running = false;
        window.reset();
    }

    // The equaliser profile sent to an engine channel: eight frequencies, eight gains.
    static std::vector<std::vector<double>> profiles(const char *call, int channel)
    {
        // Keeps one entry for each matching call, in the order made, so a profile sent twice fails
        // a comparison with a single one. The first two arguments, the channel among them, are
        // dropped.
        std::vector<std::vector<double>> found;
        for (const FakeWdspCall &c : fake_wdsp_calls(call))
            if (c.name == call && c.args.at(0) == channel)
                found.push_back(std::vector<double>(c.args.begin() + 2, c.args.end()));
        return found;
    }
    // The arguments of the latest call whose first argument matches, which may be a display or a
    // receiver channel. The result is empty when there was no such call, and at() on it then
    // throws.
    static std::vector<double> last_args(const char *call, int display)
    {
        std::vector<double> last;
        for (const FakeWdspCall &c : fake_wdsp_calls(call))
            if (c.name == call && c.args.at(0) == display)
                last = c.args;
        return last;
    }

    // Declared before the window, so the temporary home is made first and outlives it.
    ScopedHome home;
    std::unique_ptr<DialogWindow> window;
};

TEST_F(DspDialogsTest, MenuActionsOpenTheirDialogsModally)
{
    struct Launcher {
        QAction *action;
        const char *class_name;
        const char *title;
    };
    const Launcher launchers[] = {{window->ui->actionNB, "NbConfigDialog", "Noise Blanker Configuration"},
                                  {window->ui->actionSetup, "SetupDialog", "DSP Configuration"}};
    for (const Launcher &l : launchers) {
        SCOPED_TRACE(l.class_name);
        // Without this flag a dialog that did not open would pass unnoticed, since the checks sit
        // in a callback that would not have run.
        bool seen = false;
        // The callback has to be set up before the action is triggered: trigger() stays in the
        // dialog's modal loop until the callback presses Cancel.
        when_modal([&](QDialog *dialog) {
            seen = true;
            EXPECT_STREQ(dialog->metaObject()->className(), l.class_name);
            EXPECT_EQ(dialog->windowTitle(), l.title);
            EXPECT_EQ(dialog->parent(), nullptr);
            EXPECT_TRUE(dialog->isModal());
            press(dialog, QDialogButtonBox::Cancel);
        });
        l.action->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone";
    }
}

// OK sends both receivers' NR and NR2 values to the engine, whether their
// stages are on or off and the radio runs or not; Cancel sends nothing, and
// the edits stand either way.
TEST_F(DspDialogsTest, NoiseReductionAcceptedIsReportedAndSentAndItsEditsStandEitherWay)
{
    for (auto [button, reported] : {std::pair{QDialogButtonBox::Ok, 1},
                                    std::pair{QDialogButtonBox::Cancel, 0}}) {
        SCOPED_TRACE(reported ? "OK" : "Cancel");
        // Start values differ from those entered below and are put back for both passes. The edits
        // of the OK pass stand, so without this the Cancel pass would find them already in place
        // and prove nothing.
        rx_channels[1].anf_taps = 64;
        rx_channels[1].anr_gain = 0.0016;
        rx_channels[0].emnr_t2 = 0.2;
        fake_wdsp_reset();
        LogCapture log;
        // The capture names button again because C++17 does not let a lambda capture a structured
        // binding directly.
        when_modal([button = button](QDialog *dialog) {
            dialog->findChild<QComboBox *>("Rx2_ANFTaps")->setCurrentIndex(20);
            type_into(dialog->findChild<QLineEdit *>("Rx2_ANRGain"), "0.05");
            type_into(dialog->findChild<QLineEdit *>("Rx1_NR2T2Thresh"), "0.5");
            press(dialog, button);
        });
        window->NBConfig();
        EXPECT_EQ(log.count("Noise Blanker Configuration Changed"), reported);
        // The combo box's index is itself the number of taps: index 20 gives 20.
        EXPECT_EQ(rx_channels[1].anf_taps, 20);
        EXPECT_DOUBLE_EQ(rx_channels[1].anr_gain, 0.05);
        if (!reported) {
            EXPECT_TRUE(fake_wdsp_calls().empty()) << "Cancel sends nothing to the engine";
            continue;
        }
        // Both receivers are checked although each had just some of its values edited, because OK
        // sends the full set for the two of them. The five arguments are the channel, taps, delay,
        // gain and leakage.
        for (int ch : {0, 1}) {
            const std::vector<double> anr = last_args("SetRXAANRVals", ch);
            ASSERT_EQ(anr.size(), 5u) << ch;
            EXPECT_EQ(anr[1], rx_channels[ch].anr_taps);
            EXPECT_EQ(anr[2], rx_channels[ch].anr_delay);
            EXPECT_DOUBLE_EQ(anr[3], rx_channels[ch].anr_gain);
            EXPECT_DOUBLE_EQ(anr[4], rx_channels[ch].anr_leakage);
            EXPECT_EQ(last_args("SetRXAEMNRtrainT2", ch).at(1), rx_channels[ch].emnr_t2);
            // Two arguments, the channel and one value, show that the call was made for this
            // receiver; the value itself is not compared.
            for (const char *nr2 : {"SetRXAEMNRgainMethod", "SetRXAEMNRnpeMethod", "SetRXAEMNRaeRun",
                                    "SetRXAEMNRPosition", "SetRXAEMNRtrainZetaThresh"})
                EXPECT_EQ(last_args(nr2, ch).size(), 2u) << nr2 << " " << ch;
        }
        // The loop compares the engine with rx_channels, so it would also pass if both held the
        // old numbers. These two lines tie the engine to what was typed.
        EXPECT_DOUBLE_EQ(last_args("SetRXAANRVals", 1).at(3), 0.05);
        EXPECT_DOUBLE_EQ(last_args("SetRXAEMNRtrainT2", 0).at(1), 0.5);
        EXPECT_TRUE(fake_wdsp_calls("SetRXAANRRun").empty()) << "no stage is switched";
        EXPECT_TRUE(fake_wdsp_calls("SetRXAEMNRRun").empty()) << "no stage is switched";
    }
}

TEST_F(DspDialogsTest, SetupAcceptedWhileRunningReachesAnalyzersAndEqualisers)
{
    // Set before the dialog opens, since Setup() passes nothing on to the engine while the radio
    // is stopped.
    window->run_state.running = true;
    when_modal([](QDialog *dialog) {
        dialog->findChild<QComboBox *>("RX1_WinType")->setCurrentIndex(5);
        dialog->findChild<QComboBox *>("RX1_DetectorMode")->setCurrentIndex(0);
        dialog->findChild<QComboBox *>("RX1_AverageMode")->setCurrentIndex(2);
        type_into(dialog->findChild<QLineEdit *>("RX1_AverageNum"), "7");
        // Above the limit on purpose: the engine is expected to get 64, not 200, at the end of
        // this test.
        type_into(dialog->findChild<QLineEdit *>("TX1_AverageNum"), "200");
        // The bars count tenths, and the digit ending the name is the band's place in the profile.
        // Rx1EQ3 at 25 becomes a gain of 2.5 in fourth place, Rx2EQ0 at 50 becomes 5 in first
        // place.
        move_bar(dialog, "Rx1EQ3", 25);
        move_bar(dialog, "Rx2EQ0", 50);
        move_bar(dialog, "Tx1EQ7", 0);
        press(dialog, QDialogButtonBox::Ok);
    });
    window->Setup();

    const std::vector<double> freqs = {0, 150, 400, 1500, 6000, 12000, 15000, 20000};
    // Builds the sixteen numbers that profiles() returns: the shared frequencies first, then this
    // channel's gains.
    auto profile = [&](std::vector<double> gains) {
        std::vector<double> p = freqs;
        p.insert(p.end(), gains.begin(), gains.end());
        return p;
    };
    using Profiles = std::vector<std::vector<double>>;
    // The untouched bands keep their starting gains, 0 for the first and 1 for the rest. A list
    // with one profile in it also demands that the profile is sent exactly once.
    EXPECT_EQ(profiles("SetRXAEQProfile", 0), Profiles{profile({0, 1, 1, 2.5, 1, 1, 1, 1})});
    EXPECT_EQ(profiles("SetRXAEQProfile", 1), Profiles{profile({5, 1, 1, 1, 1, 1, 1, 1})});
    EXPECT_EQ(profiles("SetTXAEQProfile", tx_channel.channel),
              Profiles{profile({0, 1, 1, 1, 1, 1, 1, 0})});

    const int rx_display = rx_channels[0].analyzer.display;
    const int tx_display = tx_channel.analyzer.display;
    // Stops here when the analyzer was not set, because at(7) on an empty list would throw.
    ASSERT_FALSE(last_args("SetAnalyzer", rx_display).empty());
    EXPECT_EQ(last_args("SetAnalyzer", rx_display).at(7), 5) << "window type";
    EXPECT_EQ(last_args("SetDisplayDetectorMode", rx_display), (std::vector<double>{double(rx_display), 0, 0}));
    EXPECT_EQ(last_args("SetDisplayAverageMode", rx_display), (std::vector<double>{double(rx_display), 0, 2}));
    EXPECT_EQ(last_args("SetDisplayNumAverage", rx_display), (std::vector<double>{double(rx_display), 0, 7}));
    EXPECT_EQ(last_args("SetDisplayNumAverage", tx_display), (std::vector<double>{double(tx_display), 0, 64}));
}

TEST_F(DspDialogsTest, SetupAppliesNothingWhenStoppedOrCancelledAndOnlyEnabledProfiles)
{
    struct Case {
        bool running;
        QDialogButtonBox::StandardButton button;
        bool rx2_enabled, tx_enabled;
        std::vector<std::string> expected;  // engine calls that carry the new values
    };
    // The first two cases differ from a normal OK in one thing each, a stopped radio or Cancel,
    // and expect no calls. The last expects one averaging and one receive profile call, those of
    // the first receiver, as the second receiver and the transmitter are disabled.
    const Case cases[] = {
        {false, QDialogButtonBox::Ok, true, true, {}},
        {true, QDialogButtonBox::Cancel, true, true, {}},
        {true, QDialogButtonBox::Ok, false, false, {"SetDisplayNumAverage", "SetRXAEQProfile"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.button << c.rx2_enabled);
        window->run_state.running = c.running;
        // Changed after the window was built, so Setup() must look at the enabled flags when it
        // runs.
        sdr_settings.Rx[1].RxEnabled = c.rx2_enabled;
        sdr_settings.Tx[0].TxEnabled = c.tx_enabled;
        fake_wdsp_reset();
        when_modal([&](QDialog *dialog) {
            move_bar(dialog, "Rx1EQ1", 30);
            // The second receiver's bar moves too, so a profile wrongly sent for it would add a
            // second "SetRXAEQProfile" to the list.
            move_bar(dialog, "Rx2EQ1", 30);
            press(dialog, c.button);
        });
        window->Setup();
        // Grouped by call name in the order of the loop below, not in the order the engine got
        // them; expected is written the same way.
        std::vector<std::string> sent;
        for (const char *call : {"SetDisplayNumAverage", "SetRXAEQProfile", "SetTXAEQProfile"})
            for (const FakeWdspCall &found : fake_wdsp_calls(call))
                if (found.name == call)
                    sent.push_back(call);
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(rx_channels[0].eq_gain[1], 3.0) << "edits stand either way";
    }
}

}  // namespace
