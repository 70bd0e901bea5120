// "CwKeyer.ini" on a disk that fills: its own temporary file was renamed
// over the good one after ENOSPC, and the keyboard's file came out empty.
#include "cw/keyer_file.h"

#include "tests/support/log_capture.h"
#include "tests/support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every macro and station field at its limit: the largest file there is.
KeyerFileData full_data(QChar fill)
{
    // Every fill used here takes one byte, so files made with 'A' and 'B' have the same size and
    // differ only in content.
    KeyerFileData data = keyer_file_defaults();
    for (QString &macro : data.macros)
        macro = QString(kKeyerMacroLimit, fill);
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = QString(keyer_station_keys[i].limit, fill);
    return data;
}

class KeyerFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(KeyerFullDisk, WriteLeavesTheOldFileByteForByteOrTheWholeNewOne)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/disk";
    // Declared after dir and therefore destroyed before it, so the disk is gone by the time the
    // temporary folder is removed.
    SmallDisk disk(folder, 64);
    std::printf("full disk: %s\n", qUtf8Printable(disk.how()));
    const QString path = folder + "/CwKeyer.ini";
    ASSERT_TRUE(keyer_file_write(path, full_data('A')));
    const QByteArray good = file_bytes(path);
    const int left = GetParam() * 1024;
    // The old file's size stands for the new one's, as both are filled to the same limits. With 0
    // KiB left this is false and the write has to fail; 4 KiB gives 4096 bytes to compare.
    const bool fits = left > good.size();

    // The space is taken only now, because the first write needed room.
    ASSERT_TRUE(disk.leave(left));
    LogCapture log;
    QString problem;
    EXPECT_EQ(keyer_file_write(path, full_data('B'), &problem), fits) << problem.toStdString();
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed. The
    // filler is not the writer's and is left out.
    QStringList there = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    there.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(there, QStringList({"CwKeyer.ini"}));
    if (fits) {
        EXPECT_EQ(keyer_file_read(path).macros[11], QString(kKeyerMacroLimit, 'B'));
        return;
    }
    EXPECT_EQ(file_bytes(path), good);
    EXPECT_TRUE(problem.startsWith("CwKeyer.ini not written: ")) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith("; kept as it was")) << problem.toStdString();
    // Only a mounted disk is held to the exact system message; otherwise the start and end checked
    // above suffice.
    if (disk.mounted()) {
        EXPECT_EQ(problem.toStdString(), "CwKeyer.ini not written: no space left on device; kept as it was");
    }
    // The caller and the log must be given the same text.
    EXPECT_TRUE(log.has(problem));
}

INSTANTIATE_TEST_SUITE_P(KibLeft, KeyerFullDisk, ::testing::Values(0, 4));

}  // namespace
