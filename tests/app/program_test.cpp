#include "tests/support/test_home.h"

#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Starts the program headless in its own home, lets it settle, then stops it
// the way a desktop session or a terminal would.
void run_and_stop(const ScopedHome &home, int sig)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QFileInfo(ORVEX_BINARY).absolutePath());
    program.start(ORVEX_BINARY, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The settings folder is made at start, before the window shows.
    for (int i = 0; i < 100 && !QFile::exists(home.path() + "/AppData/Roaming/Orvex"); ++i)
        QThread::msleep(20);
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(program.processId()), sig);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

class ProgramStop : public ::testing::TestWithParam<int> {};

TEST_P(ProgramStop, KeepsTheOperatorsSettings)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("DEFAULT/Volume", 77);
        s.setValue("SDR/DeviceName", "demo");
    }
    run_and_stop(home, GetParam());
    QSettings s(ini, QSettings::IniFormat);
    EXPECT_EQ(s.value("DEFAULT/Volume").toInt(), 77);
    EXPECT_EQ(s.value("SDR/DeviceName").toString(), "demo");
    EXPECT_EQ(s.allKeys().size(), 534);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(ProgramStart, FirstRunMakesTheSettingsFolderAndFile)
{
    ScopedHome home;
    run_and_stop(home, SIGTERM);
    EXPECT_TRUE(QFile::exists(home.path() + "/AppData/Roaming/Orvex/orvex.ini"));
}

}  // namespace
