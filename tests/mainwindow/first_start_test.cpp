// A first start in a fresh home makes what the README says it makes and no
// more: the settings folder at start, the FFT plans once measured, and
// "orvex.ini" at the close. The MIDI map is only read (the log says it does
// not exist and that MIDI runs without one), and neither the CW keyboard's
// file nor a recording appears without their windows and buttons.
#include "core/settings.h"
#include "mainwindow/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"
#include "wdsp/wisdom.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

TEST(FirstStart, MakesTheSettingsFolderThePlansAndAtTheCloseTheSettingsOnly)
{
    static int argc = 1;
    static char name[] = "first_start";
    static char *argv[] = {name, nullptr};
    ScopedHome home;
    QFile rc(home.path() + "/.asoundrc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rc.write("pcm.!default { type null }\n");
    rc.close();
    if (!qApp)
        new QApplication(argc, argv);
    const QString folder = settings_folder();
    ASSERT_FALSE(QDir(folder).exists());

    LogCapture log;
    ASSERT_TRUE(settings_folder_create());  // as the program's start does
    auto window = std::make_unique<MainWindow>(nullptr);
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(folder + "orvex.ini")) << "the settings are written at the close";
    wdsp::wait_for_wisdom();
    EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(wdsp::kWisdomFileName)));
    EXPECT_TRUE(log.has(std::string(sdr_settings.MidiMapFile) +
                        " does not exist (MidiMapFile in orvex.ini names it); MIDI runs without a map"))
        << ::testing::PrintToString(log.all());
    window.reset();

    EXPECT_TRUE(QFile::exists(folder + "orvex.ini"));
    for (const char *absent : {"DJ2GO2_Touch.midi.xml", "CwKeyer.ini", "audio.wav"})
        EXPECT_FALSE(QFile::exists(folder + absent)) << absent;
}

}  // namespace
