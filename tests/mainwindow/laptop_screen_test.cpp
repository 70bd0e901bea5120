// The front panel on a 1366x768 laptop screen (the offscreen platform given
// one screen of that size): the window fits the screen and shows every
// control without scrolling, normal and maximised; the status line shows a
// long note in full beside every other note; and a picture of the console
// receiving from the simulated radio is left in
// <build folder>/tests/mainwindow/console_1366x768.png.
#include "core/settings.h"
#include "cw/cw_decoder_form.h"
#include "cw/cw_keyboard.h"
#include "core/settings_file.h"
#include "dsp/dsprx.h"
#include "mainwindow/device_closer.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_decoder.h"
#include "tests/mainwindow/console_view.h"
#include "tests/mainwindow/loopback_radio.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr QSize kScreen(1366, 768);

// A console whose status bar can be given every note it can hold at once.
class NotedConsole : public MainWindow {
public:
    void show_every_note(const QString &failure)
    {
        audio_notes.no_speaker = true;
        audio_notes.no_microphone = true;
        recording_note(kRecordNoFile);
        lost_frames_text = lost_frames.update({1234, 567});
        midi_map_note = QStringLiteral("MIDI map /home/op/AppData/Roaming/Orvex/DJ2GO2_Touch.midi.xml is damaged at "
                                       "line 1 (Start tag expected.): the controller does nothing");
        start_after_close = true;
        show_status_note(failure);
    }
    const QLabel &line() const { return *status_line; }
    const QLabel &audio() const { return *audio_note; }
};

class LaptopScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One screen of the laptop's size for the whole process, given to
        // the offscreen platform before the application starts.
        static QTemporaryDir folder;
        const QString config = folder.path() + "/screen.json";
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(kScreen.width()).arg(kScreen.height()).toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
        static int argc = 1;
        static char name[] = "laptop_screen";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
        write_console_settings();
    }

    // The window as the program shows it, and as the operator maximises it.
    void open()
    {
        window = std::make_unique<NotedConsole>();
        window->show();
        window->showMaximized();
        scroll = window->findChild<QScrollArea *>("FormScrollArea");
        ASSERT_NE(scroll, nullptr);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(DeviceCloser::instance().wait(60000));
    }

    ScopedHome home;
    std::unique_ptr<NotedConsole> window;
    QScrollArea *scroll = nullptr;
};

TEST_F(LaptopScreen, EveryControlIsInViewWithoutScrollingNormalAndMaximised)
{
    window = std::make_unique<NotedConsole>();
    window->show();
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) {
            window->showMaximized();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        EXPECT_FALSE(form_scrolls(*window));
        const QStringList out = controls_out_of_view(*window, screen);
        EXPECT_TRUE(out.isEmpty()) << out.join('\n').toStdString();
        const QStringList small = captions_below(*window, 9);
        EXPECT_TRUE(small.isEmpty()) << small.join('\n').toStdString();
    }
}

// A power-on failure as long as a broadcast's, with the lost frames, the
// wait for the last close and every audio note beside it: each label holds
// its whole text, both lie in the window, on the screen, apart.
TEST_F(LaptopScreen, LongPowerOnFailureReadsInFullBesideEveryNote)
{
    open();
    const QString failure = QStringLiteral(
        "Power-on failed: No Hermes radio answered at 192.0.2.255 / 255.255.255.255: "
        "is it switched on and cabled?");
    window->show_every_note(failure);
    const QLabel &line = window->line();
    const QLabel &audio = window->audio();
    // The bar takes its new height once the window's layout has run.
    EXPECT_TRUE(wait_until([&] { return shows_whole_text(line) && shows_whole_text(audio); }, 2000))
        << line.width() << "x" << line.height() << ": " << line.text().toStdString();
    for (const QString &note : {failure, QStringLiteral("1234 frames lost"),
                                QStringLiteral("The radio is still closing")})
        EXPECT_TRUE(line.text().contains(note)) << note.toStdString();
    EXPECT_TRUE(line.text().contains(QRegularExpression(" : Temp (\\d+\\.\\d\\d|--\\.--)C CPU: ")))
        << line.text().toStdString();
    for (const char *note : {"No speaker output", "No microphone", "audio.wav cannot be written"})
        EXPECT_TRUE(audio.text().contains(note)) << note;

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect inside = window->geometry();
    const QRect line_at(line.mapToGlobal(QPoint(0, 0)), line.size());
    const QRect audio_at(audio.mapToGlobal(QPoint(0, 0)), audio.size());
    for (const QRect &at : {line_at, audio_at}) {
        EXPECT_TRUE(inside.contains(at) && screen.contains(at))
            << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in " << inside.x() << ","
            << inside.y() << " " << inside.width() << "x" << inside.height();
    }
    EXPECT_TRUE(line.isVisible() && audio.isVisible());
    EXPECT_FALSE(line_at.intersects(audio_at));
    // The form still shows every control above the taller bar.
    EXPECT_TRUE(controls_out_of_view(*window, screen).isEmpty())
        << controls_out_of_view(*window, screen).join('\n').toStdString();
    EXPECT_TRUE(window->statusBar()->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/status_line_1366x768.png")));
}

// A console smaller than the screen leaves room to its right: the CW
// Decoder opens there, covering no control; the CW Keyboard opens on the
// screen too; each opens again where the operator moved it, which the
// settings keep.
TEST_F(LaptopScreen, CwWindowsOpenBesideTheConsoleAndWhereTheyWereLeft)
{
    open();
    window->showNormal();
    window->setGeometry(0, 0, 760, 560);
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    auto press = [&](const char *name) {
        window->findChild<QAbstractButton *>(name)->click();
        QCoreApplication::processEvents();
    };

    press("CwDecoderButton");
    ASSERT_NE(decoder_form, nullptr);
    const QRect decoder = decoder_form->frameGeometry();
    EXPECT_TRUE(screen.contains(decoder)) << decoder.x() << "," << decoder.y();
    EXPECT_FALSE(decoder.intersects(window->frameGeometry())) << decoder.x() << "," << decoder.y();
    // What of the form the window shows; the rest lies beyond its edges.
    const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    for (QWidget *w : shown_controls(*window)) {
        const QRect seen = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersected(view);
        EXPECT_FALSE(decoder.intersects(seen)) << w->objectName().toStdString();
    }

    press("CwKeyboardButton");
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_TRUE(screen.contains(keyboard_form->frameGeometry()));

    decoder_form->move(40, 30);
    keyboard_form->move(300, 20);
    QCoreApplication::processEvents();
    press("CwDecoderButton");
    press("CwKeyboardButton");
    EXPECT_EQ(decoder_form, nullptr);
    EXPECT_EQ(keyboard_form, nullptr);
    EXPECT_EQ(sdr_settings.DecoderWindowX, 40);
    EXPECT_EQ(sdr_settings.DecoderWindowY, 30);
    EXPECT_EQ(sdr_settings.KeyboardWindowX, 300);
    EXPECT_EQ(sdr_settings.KeyboardWindowY, 20);
    press("CwDecoderButton");
    press("CwKeyboardButton");
    ASSERT_NE(decoder_form, nullptr);
    ASSERT_NE(keyboard_form, nullptr);
    EXPECT_EQ(decoder_form->pos(), QPoint(40, 30));
    EXPECT_EQ(keyboard_form->pos(), QPoint(300, 20));
    window->close();  // the CW windows go with the console
}

TEST_F(LaptopScreen, PictureOfTheConsoleReceiving)
{
    LoopbackRadio radio(tone_options());
    open();
    ASSERT_NO_FATAL_FAILURE(power_on_to_tone(*window, radio));

    const QPixmap picture = window->grab();
    EXPECT_LE(picture.width(), kScreen.width());
    EXPECT_LE(picture.height(), kScreen.height());
    EXPECT_TRUE(picture.save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/console_1366x768.png")));
    power_off(*window, radio);
}

}  // namespace
