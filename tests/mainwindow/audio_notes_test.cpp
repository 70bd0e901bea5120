// What the window tells of its sound devices and of a recording that cannot
// record: the status bar's audio note names a missing speaker and
// microphone once, REC stays dark with the reason when its start fails,
// goes out with the reason when the recording stops by itself, and the next
// attempt clears that reason.
#include "panel_fixture.h"
#include "recording_calls.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/run_control_calls.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class NoteWindow : public MainWindow {
public:
    using MainWindow::record_on;
    using MainWindow::run_state;

    QString note() const
    {
        const auto *label = findChild<QLabel *>("AudioNote");
        return label && !label->isHidden() ? label->text() : QString();
    }
    bool rec_lit() const { return findChild<QPushButton *>("RecordButton")->styleSheet() == kLookBlue; }
    void press_rec() { QTest::mouseClick(findChild<QPushButton *>("RecordButton"), Qt::LeftButton); }
};

// The window on the program's own device and DSP calls; the device counts
// as open without a radio, which is all the REC button asks.
template <class Home>
class AudioNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel_test_prepare();
        sdr_settings.Tx[0].TxEnabled = true;
        settings_save("orvex.ini", sdr_settings);
        window = std::make_unique<NoteWindow>();
        window->show();
        window->run_state.device_open = true;
    }
    void TearDown() override
    {
        window->run_state.device_open = false;
        window.reset();
    }
    QString wav_path() const { return QDir::cleanPath(home.settingsFolder() + "/audio.wav"); }

    Home home;  // before the window: the sound devices it finds
    std::unique_ptr<NoteWindow> window;
};

using NoSoundCard = AudioNotes<NoSoundHome>;
using FileSpeaker = AudioNotes<AlsaTestHome>;

TEST_F(NoSoundCard, TheNoteNamesTheMissingSpeakerAndMicrophoneOnce)
{
    const QString note = window->note();
    EXPECT_EQ(note.count("No speaker output"), 1) << note.toStdString();
    EXPECT_EQ(note.count("No microphone"), 1) << note.toStdString();
}

// The recording is what the speaker is given: without one, REC does not
// light, says why, and leaves no header-only file behind; pressed again it
// tries again and says it once.
TEST_F(NoSoundCard, RecWithoutASpeakerStaysDarkAndSaysWhy)
{
    window->press_rec();
    EXPECT_FALSE(window->rec_lit());
    EXPECT_EQ(window->record_on, 0);
    EXPECT_TRUE(window->note().contains("REC off: there is no speaker output to record"))
        << window->note().toStdString();
    EXPECT_FALSE(QFileInfo::exists(wav_path()));
    window->press_rec();
    EXPECT_FALSE(window->rec_lit());
    EXPECT_EQ(window->note().count("REC off"), 1) << window->note().toStdString();
    EXPECT_TRUE(window->note().contains("No speaker output"));
}

// A file that cannot be written (here a folder stands in its place, which
// no permission lets a file replace): REC stays dark and names the file;
// once the file can be written the next press records and the reason goes.
TEST_F(FileSpeaker, RecThatCannotWriteItsFileSaysWhichAndTheNextPressClearsIt)
{
    EXPECT_FALSE(window->note().contains("No speaker")) << window->note().toStdString();
    ASSERT_TRUE(QDir().mkpath(wav_path()));
    window->press_rec();
    EXPECT_FALSE(window->rec_lit());
    EXPECT_TRUE(window->note().contains("REC off: " + QDir::toNativeSeparators(wav_path()) +
                                        " cannot be written"))
        << window->note().toStdString();

    ASSERT_TRUE(QDir().rmdir(wav_path()));
    window->press_rec();
    EXPECT_TRUE(window->rec_lit());
    EXPECT_FALSE(window->note().contains("REC")) << window->note().toStdString();
    window->press_rec();
    EXPECT_FALSE(window->rec_lit());
    EXPECT_TRUE(QFileInfo(wav_path()).isFile());
}

// REC armed while the radio is off lights; when its start fails at the
// power-on it goes dark and the note says so; the next power-on whose
// recording starts clears the note.
TEST_F(NoSoundCard, ArmedRecThatCannotStartAtPowerOnGoesDarkWithTheReason)
{
    RecordingCalls calls;
    radio_calls_use(&calls);
    window->run_state.device_open = false;
    window->press_rec();
    EXPECT_TRUE(window->rec_lit());
    calls.fail = {"dsprx_record_start"};
    window->RunButtonPressed();
    ASSERT_TRUE(window->run_state.running);
    EXPECT_FALSE(window->rec_lit());
    EXPECT_TRUE(window->note().contains("REC off: the recording could not start"))
        << window->note().toStdString();
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return !window->run_state.running; }, 60000));

    calls.fail.clear();
    window->press_rec();
    window->RunButtonPressed();
    ASSERT_TRUE(window->run_state.running);
    EXPECT_TRUE(window->rec_lit());
    EXPECT_FALSE(window->note().contains("REC")) << window->note().toStdString();
    window->RunButtonPressed();
    ASSERT_TRUE(wait_until([&] { return !window->run_state.running; }, 60000));
    radio_calls_use(nullptr);
}

// A disk that filled stopped the recording, but REC stayed lit and nothing
// said so: REC goes out at the window's next turn, the note says why and
// what the file holds, and the next press clears it.
TEST_F(NoSoundCard, RecordingThatStopsByItselfPutsRecOutAndSaysWhy)
{
    RecordingCalls calls;
    radio_calls_use(&calls);
    window->press_rec();
    ASSERT_TRUE(window->rec_lit());
    calls.record_stopped_by = QStringLiteral("no space left on device; audio.wav holds 10.8 s");
    EXPECT_TRUE(wait_until([&] { return !window->rec_lit(); }, 60000));
    EXPECT_EQ(window->record_on, 0);
    EXPECT_TRUE(calls.called("dsprx_record_stop"));
    EXPECT_TRUE(window->note().contains("REC stopped: no space left on device; audio.wav holds 10.8 s"))
        << window->note().toStdString();
    calls.record_stopped_by.clear();
    window->press_rec();
    EXPECT_TRUE(window->rec_lit());
    EXPECT_FALSE(window->note().contains("REC")) << window->note().toStdString();
    window->press_rec();
    radio_calls_use(nullptr);
}

}  // namespace
