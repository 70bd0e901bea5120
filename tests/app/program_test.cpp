#include "core/settings.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/app/program_console.h"
#include "tests/support/damaged_settings.h"
#include "tests/support/extreme_settings.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Starts the program, stops it the way a desktop session or a terminal would,
// and waits for it to end; returns its log.
QString run_and_stop(const ScopedHome &home, int sig)
{
    Console console(home);
    EXPECT_TRUE(console.started());
    console.signal(sig);
    EXPECT_TRUE(console.wait_finished());
    EXPECT_EQ(console.exit_status(), QProcess::NormalExit);
    // Also what a sanitizer build's leak check at exit reports.
    EXPECT_EQ(console.exit_code(), 0) << console.log().right(4000).toStdString();
    return console.log();
}

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

class DamagedSettings : public ::testing::TestWithParam<SettingsDamage> {};

// The close said "The settings were not saved: ... (the write failed)" after
// a start with a damaged file, although it had written the file, and its
// message box then held the program.
TEST_P(DamagedSettings, AreToldAtStartCopiedAsideAndSavedWithoutAlarm)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    settings_load("orvex.ini", sdr_settings);
    sdr_settings.MidiEnabled = false;
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    const QByteArray damaged = GetParam().damage(file_bytes(ini));
    {
        QFile out(ini);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
    }
    const QString log = run_and_stop(home, SIGTERM);
    EXPECT_TRUE(log.contains("The settings file " + ini + " is damaged (")) << log.toStdString();
    EXPECT_TRUE(log.contains(GetParam().fell_back)) << log.toStdString();
    EXPECT_FALSE(log.contains("settings not saved")) << log.toStdString();
    EXPECT_EQ(file_bytes(ini + ".damaged"), damaged);
    QString again;
    settings_load("orvex.ini", sdr_settings, &again);
    EXPECT_EQ(again.toStdString(), "");
    EXPECT_GE(QSettings(ini, QSettings::IniFormat).allKeys().size(), 538);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSettings, ::testing::ValuesIn(settings_damages()),
                         [](const ::testing::TestParamInfo<SettingsDamage> &info) { return info.param.name; });

// The peak resident size of the largest child this test has waited for, in
// kilobytes.
long largest_child_peak_kb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// "[DISPLAY] FPS=" and a megabyte of nines grew the program past 17 GB, and
// SIGTERM no longer ended it; the log carried the value in full.
TEST(LongValue, OfAMegabyteCostsNoMemoryAndTheProgramStillEndsOnSigterm)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    run_and_stop(home, SIGTERM);  // a clean start, which writes the file
    const long clean_kb = largest_child_peak_kb();
    const QByteArray damaged = file_bytes(ini).replace("\nFPS=20\n", "\nFPS=" + QByteArray(1 << 20, '9') + "\n");
    {
        QFile out(ini);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
    }
    const QString log = run_and_stop(home, SIGTERM);
    // Either start may be the larger; the damaged one no more than 50 MB above.
    const long both_kb = largest_child_peak_kb();
    RecordProperty("clean_start_peak_kb", std::to_string(clean_kb));
    RecordProperty("larger_start_peak_kb", std::to_string(both_kb));
    EXPECT_LE(both_kb, clean_kb + 50 * 1024) << "clean start: " << clean_kb << " kB";
    EXPECT_TRUE(log.contains("FPS=" + QString(40, '9') + QChar(0x2026) + " (1048576 characters)"))
        << log.left(4000).toStdString();
    EXPECT_FALSE(log.contains(QString(100, '9')));
    EXPECT_EQ(file_bytes(ini + ".damaged"), damaged);
    EXPECT_LT(file_bytes(ini).size(), 64 * 1024);
}

// Every key of a number or a switch at once holding what an edited file may
// hold: the program starts and ends on SIGTERM (a sanitizer build ends at its
// first report, which the exit code shows), and the file it writes reads back
// without a value named unusable.
class ExtremeSettings : public ::testing::TestWithParam<ExtremeSetting> {};

TEST_P(ExtremeSettings, StartTheProgramAndComeBackUsable)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    SdrSettings table{};
    const std::vector<SettingsKey> keys = settings_keys(table);
    const QByteArray file = settings_file_with(settings_keys_of_values(keys), GetParam().value);
    {
        QFile out(ini);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(file), file.size());
    }
    run_and_stop(home, SIGTERM);
    QString again;
    settings_load("orvex.ini", sdr_settings, &again);
    EXPECT_EQ(again.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, ExtremeSettings, ::testing::ValuesIn(extreme_settings()),
                         [](const ::testing::TestParamInfo<ExtremeSetting> &info) { return std::string(info.param.name); });

// No antenna names and CW speed bounds below 1 WPM: the program wrote the
// antenna index the empty box showed (-1) and the keyer speed the bounds
// gave (-1), and refused both at the next start.
TEST(DerivedSettings, AreWrittenAsValuesTheNextStartTakes)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("SDR/RxAntennaNames", "");
        s.setValue("SDR/TxAntennaNames", "");
        s.setValue("SDR/MidiEnabled", false);
        s.setValue("DEFAULT/DecoderMinSpeed", -1);
        s.setValue("DEFAULT/DecoderMaxSpeed", -1);
    }
    run_and_stop(home, SIGTERM);
    QString again;
    settings_load("orvex.ini", sdr_settings, &again);
    EXPECT_EQ(again.toStdString(), "");
    EXPECT_EQ(sdr_settings.Band[0].RxAntenna, 0);
    EXPECT_EQ(sdr_settings.KeyerSpeed, 18);
}

// A FIFO named as the MIDI map held the window's start for ever, and the
// pending SIGTERM with it.
TEST(MidiMapFifo, IsToldAndTheProgramStillEndsOnSigterm)
{
    ScopedHome home;
    const QString map = home.settingsFolder() + "DJ2GO2_Touch.midi.xml";
    ASSERT_EQ(::mkfifo(QFile::encodeName(map).constData(), 0600), 0);
    const QString log = run_and_stop(home, SIGTERM);
    EXPECT_TRUE(log.contains("MIDI map " + map + " refused: it is a FIFO, not a file")) << log.right(4000).toStdString();
}

constexpr char kHolds[] = "This console holds ";
constexpr char kAlreadyRunning[] = "Orvex is already running with the settings in ";

// Two consoles on one settings folder took the radio's stream from each
// other, and the last to close overwrote the other's settings.
TEST(SecondStart, WhileTheFirstRunsSaysSoAndLeavesTheSettingsAlone)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("DEFAULT/Volume", 61);
    }
    Console first(home);
    ASSERT_TRUE(first.wait_for(kHolds)) << first.log().toStdString();
    const QByteArray bytes = file_bytes(ini);
    const QDateTime written = QFileInfo(ini).lastModified();

    Console second(home);
    // The box waits for the operator; its text is in the log too.
    ASSERT_TRUE(second.wait_for(kAlreadyRunning)) << second.log().toStdString();
    second.signal(SIGTERM);
    ASSERT_TRUE(second.wait_finished());
    EXPECT_EQ(second.exit_status(), QProcess::NormalExit);
    EXPECT_EQ(second.exit_code(), 1);
    const QString said = QStringLiteral("%1%2: process %3 (\"orvex\"). This start ends without touching the settings.")
                             .arg(kAlreadyRunning, home.settingsFolder(), QString::number(first.pid()));
    EXPECT_TRUE(second.log().contains(said)) << second.log().toStdString();
    EXPECT_FALSE(second.log().contains(kHolds));
    EXPECT_EQ(file_bytes(ini), bytes);
    EXPECT_EQ(QFileInfo(ini).lastModified(), written);
    EXPECT_FALSE(QFile::exists(ini + ".damaged"));

    first.signal(SIGTERM);
    ASSERT_TRUE(first.wait_finished());
    EXPECT_EQ(first.exit_code(), 0) << first.log().right(4000).toStdString();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("DEFAULT/Volume").toInt(), 61);
}

// The lock goes with the process that held it, however it ended.
TEST(SecondStart, AfterTheFirstWasKilledStartsNormally)
{
    ScopedHome home;
    {
        Console first(home);
        ASSERT_TRUE(first.wait_for(kHolds)) << first.log().toStdString();
        first.signal(SIGKILL);
        ASSERT_TRUE(first.wait_finished());
        EXPECT_EQ(first.exit_status(), QProcess::CrashExit);
    }
    const QString log = run_and_stop(home, SIGTERM);
    EXPECT_TRUE(log.contains(kHolds)) << log.toStdString();
    EXPECT_FALSE(log.contains(kAlreadyRunning));
    EXPECT_TRUE(QFile::exists(home.settingsFolder() + "orvex.ini"));
}

// The settings folder as a read-only file system in a mount namespace of the
// program's own: as root, no permission bit keeps a write out.
QStringList read_only_folder_launcher(const QString &folder)
{
    return {"unshare", "-rm", "sh", "-c",
            "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$2\"", "sh", folder};
}

bool can_mount_privately()
{
    return QProcess::execute("unshare", {"-rm", "true"}) == 0;
}

// A failed save at the close opened a box, and SIGTERM then did nothing: under
// a session manager or a service stop the program never ended.
TEST(ReadOnlySettings, AreToldAtStartAndSigtermStillEndsTheProgramWithinTenSeconds)
{
    if (!can_mount_privately())
        GTEST_SKIP() << "no mount namespace can be made here";
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    run_and_stop(home, SIGTERM);  // a first run leaves the settings and the lock file
    const QByteArray before = file_bytes(ini);
    ASSERT_FALSE(before.isEmpty());
    Console console(home, {}, read_only_folder_launcher(home.settingsFolder()));
    ASSERT_TRUE(console.wait_for(kHolds)) << console.log().toStdString();
    ASSERT_TRUE(console.wait_for("settings cannot be kept: the settings folder " + home.settingsFolder() +
                                 " cannot be written (Read-only file system)"))
        << console.log().toStdString();
    QElapsedTimer took;
    took.start();
    console.signal(SIGTERM);
    ASSERT_TRUE(console.wait_finished());
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(console.exit_status(), QProcess::NormalExit);
    EXPECT_TRUE(console.log().contains("settings not saved: read-only file system; orvex.ini kept as it was"))
        << console.log().right(4000).toStdString();
    EXPECT_EQ(file_bytes(ini), before);
}

// With HOME read-only or a file named AppData, the console ran, and the
// operator learnt only from the box at the close that the session was lost.
TEST(NoSettingsFolder, IsToldAtStartAndTheProgramRunsAndEnds)
{
    ScopedHome home;
    QFile in_the_way(home.path() + "/AppData");
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    Console console(home);
    const QString said = "settings cannot be kept: the settings folder " + settings_folder() +
                         " cannot be made (" + home.path() + "/AppData is a file)";
    ASSERT_TRUE(console.wait_for(said)) << console.log().toStdString();
    console.signal(SIGTERM);
    ASSERT_TRUE(console.wait_finished());
    EXPECT_EQ(console.exit_status(), QProcess::NormalExit);
    EXPECT_EQ(console.exit_code(), 0) << console.log().right(4000).toStdString();
    EXPECT_FALSE(console.log().contains(kAlreadyRunning));
}

// Where orvex.lock could not be locked (a folder of that name, a file that
// cannot be opened) a second console ran too, told only in a log line, and
// the two overwrote each other's settings.
TEST(SecondStart, ThatCannotCheckTheLockEndsWithoutTouchingTheSettings)
{
    ScopedHome home;
    const QString ini = home.settingsFolder() + "orvex.ini";
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("DEFAULT/Volume", 62);
    }
    const QByteArray bytes = file_bytes(ini);
    ASSERT_TRUE(QDir().mkpath(home.settingsFolder() + "orvex.lock"));
    Console console(home);
    const QString said = QStringLiteral("Orvex cannot tell whether another console runs with the settings in %1: "
                                        "%2orvex.lock cannot be locked (")
                             .arg(home.settingsFolder(), home.settingsFolder());
    ASSERT_TRUE(console.wait_for(said)) << console.log().toStdString();
    console.signal(SIGTERM);
    ASSERT_TRUE(console.wait_finished());
    EXPECT_EQ(console.exit_status(), QProcess::NormalExit);
    EXPECT_EQ(console.exit_code(), 1);
    EXPECT_TRUE(console.log().contains("This start ends without touching the settings.")) << console.log().toStdString();
    EXPECT_FALSE(console.log().contains(kHolds));
    EXPECT_EQ(file_bytes(ini), bytes);
}

}  // namespace
