// The files fuzz inputs are read from: each input reads as itself, however
// fast inputs of one size follow each other, and only the last one stays.
#include "tests/support/fuzz_support.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FuzzInputFiles, InputsOfOneSizeInARowEachReadAsThemselves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FuzzInputFiles files(dir.path(), QStringLiteral(".ini"));
    // Under one name the store would keep the first parse: same size, and
    // written within one tick of the file system's clock.
    for (int round = 0; round < 200; ++round) {
        const QString path = files.write("[a]\nk=" + QByteArray::number(round % 10) + "\n");
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(QSettings(path, QSettings::IniFormat).value("a/k").toInt(), round % 10) << round;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(FuzzInputFiles, AnUnwritableFolderGivesNoPath)
{
    FuzzInputFiles files(QStringLiteral("/nonexistent/folder"), QStringLiteral(".ini"));
    EXPECT_TRUE(files.write("[a]\nk=1\n").isEmpty());
}
