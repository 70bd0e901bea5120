// The settings file on a disk that fills: the store's own save wrote a
// temporary file, got ENOSPC, renamed it over the good file anyway and
// reported no error, so a close with a few KB left emptied orvex.ini.
#include "core/file_save.h"
#include "core/settings_file.h"
#include "tests/core/settings_file_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QSettings>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class FullDisk : public SettingsFile, public ::testing::WithParamInterface<int> {
protected:
    // The folder's files other than the filler: what a save left there.
    QStringList left_there() const
    {
        QStringList names = QDir(settings_folder()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }
};

// With less room than the new file takes, the old one stays as it was and
// the log says so; with enough, the new one is there whole. Never a cut one.
TEST_P(FullDisk, SettingsSaveLeavesTheOldFileByteForByteOrTheWholeNewOne)
{
    SmallDisk disk(settings_folder(), 64);
    std::printf("full disk: %s\n", qUtf8Printable(disk.how()));
    settings_load("orvex.ini", sdr_settings);
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    // Another program's group stays in the file: it makes the file as large
    // as one that has seen some use.
    for (int i = 0; i < 64; ++i)
        write("OTHER", QStringLiteral("Key%1").arg(i), QString(128, QLatin1Char('x')));
    sdr_settings.Volume = 33;
    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    const QByteArray good = file_bytes(path());
    const int left_kb = GetParam();
    const bool fits = left_kb * 1024 > good.size();

    sdr_settings.Volume = 66;
    ASSERT_TRUE(disk.leave(left_kb * 1024));
    LogCapture log;
    QString problem;
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings, &problem), fits ? 0 : -1) << problem.toStdString();
    EXPECT_EQ(left_there(), QStringList({"orvex.ini"}));
    if (fits) {
        EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("DEFAULT/Volume").toInt(), 66);
        EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("OTHER/Key63").toString(), QString(128, 'x'));
        return;
    }
    EXPECT_EQ(file_bytes(path()), good);
    EXPECT_TRUE(problem.startsWith("settings not saved: ")) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith("; orvex.ini kept as it was")) << problem.toStdString();
    if (disk.mounted()) {
        EXPECT_EQ(problem.toStdString(), "settings not saved: no space left on device; orvex.ini kept as it was");
    }
    EXPECT_TRUE(log.has(problem)) << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(KibLeft, FullDisk, ::testing::Values(0, 4, 8, 12, 32));

// The helper every writer uses, on its own: a failed write leaves the file
// and nothing beside it; with room again, the same call puts the new bytes in.
TEST(SaveFile, FailedWriteLeavesTheOldFileAndTheNextOneReplacesIt)
{
    ScopedHome home;
    const QString folder = home.path() + "/disk";
    SmallDisk disk(folder, 64);
    const QString path = folder + "/kept.bin";
    const QByteArray old_bytes(20000, 'o');
    ASSERT_EQ(save_file(path, old_bytes).toStdString(), "");
    ASSERT_TRUE(disk.leave(8 * 1024));
    EXPECT_NE(save_file(path, QByteArray(30000, 'n')).toStdString(), "");
    EXPECT_EQ(file_bytes(path), old_bytes);
    QStringList there = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    there.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(there, QStringList({"kept.bin"}));
    const QByteArray small(6000, 's');
    EXPECT_EQ(save_file(path, small).toStdString(), "");
    EXPECT_EQ(file_bytes(path), small);
}

// What the new file must keep of the old one, and what it never replaces.
TEST(SaveFile, KeepsTheModeAndTheLinkAndLeavesWhatIsNoFileAlone)
{
    ScopedHome home;
    const QString folder = home.path() + "/kept";
    ASSERT_TRUE(QDir().mkpath(folder));

    const QString own = folder + "/own.ini";
    ASSERT_EQ(save_file(own, "old").toStdString(), "");
    ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(save_file(own, "new").toStdString(), "");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString link = folder + "/link.ini";
    ASSERT_TRUE(QFile::link(own, link));
    EXPECT_EQ(save_file(link, "through the link").toStdString(), "");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(file_bytes(own), "through the link");

    const QString fifo = folder + "/fifo.ini";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(save_file(fifo, "never").toStdString(), "it is not a plain file");
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"fifo.ini", "link.ini", "own.ini"}));
}

}  // namespace
