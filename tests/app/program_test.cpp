#include "tests/support/test_home.h"

#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <pthread.h>
#include <gtest/gtest.h>

namespace {

// Starts the program headless in its own home, stops it the way a desktop
// session or a terminal would, and waits for it to end. The program starts
// with the termination signals blocked, as a launcher may start it: the signal
// stays pending until the program's handler is in place, so it may be sent at
// once. A first start makes its FFT plans before its event loop takes the
// quit, which on a loaded machine takes seconds: the bound is generous.
void run_and_stop(const ScopedHome &home, int sig)
{
    constexpr int kGenerousMs = 120000;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QFileInfo(ORVEX_BINARY).absolutePath());
    sigset_t termination, before;
    sigemptyset(&termination);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&termination, s);
    pthread_sigmask(SIG_BLOCK, &termination, &before);
    program.start(ORVEX_BINARY, {});
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(program.waitForStarted(kGenerousMs));
    ::kill(static_cast<pid_t>(program.processId()), sig);
    ASSERT_TRUE(program.waitForFinished(kGenerousMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Also what a sanitizer build's leak check at exit reports.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().right(4000).toStdString();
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
    EXPECT_EQ(s.allKeys().size(), 543);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(ProgramStart, FirstRunMakesTheSettingsFolderAndFile)
{
    ScopedHome home;
    run_and_stop(home, SIGTERM);
    EXPECT_TRUE(QFile::exists(home.path() + "/AppData/Roaming/Orvex/orvex.ini"));
}

}  // namespace
