// A recording on a disk that fills: it stopped growing while REC stayed lit,
// nothing said so, and its header then counted less than the audio written.
#include "dsp/wav_recorder.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>
#include <vector>

namespace {

TEST(WavFullDisk, RecordingStopsSaysWhyAndItsHeaderCountsEveryFrameOnDisk)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/disk";
    SmallDisk disk(folder, 64);
    std::printf("full disk: %s\n", qUtf8Printable(disk.how()));
    ASSERT_TRUE(disk.leave(48 * 1024));
    const QString path = folder + "/audio.wav";
    const int rate = 8000, block = 700;  // blocks that do not divide a second or the disk
    std::vector<float> samples(2 * block, 0.25f);
    WavRecorder wav;
    ASSERT_TRUE(wav.open(path, rate));
    // 48 KiB hold about 1.5 s: far fewer blocks than this.
    int blocks = 0;
    while (wav.recording() && blocks < 1000) {
        wav.append(reinterpret_cast<const unsigned char *>(samples.data()), block, 2, paFloat32);
        ++blocks;
    }
    ASSERT_FALSE(wav.recording()) << "still recording after " << blocks << " blocks";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), kWavHeaderBytes);
    const uint32_t data = qFromLittleEndian<uint32_t>(bytes.constData() + 40);
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4), data + 36);
    EXPECT_EQ(qint64(data), bytes.size() - kWavHeaderBytes) << "the header counts every frame on disk";
    EXPECT_EQ(data % 4, 0u);
    EXPECT_GT(data, 0u);
    EXPECT_LE(data / 4, uint32_t(blocks) * block);
    const QString seconds = QString::number(data / 4.0 / rate, 'f', 1);
    const QString told = wav.stopped_by();
    EXPECT_TRUE(told.endsWith("; audio.wav holds " + seconds + " s")) << told.toStdString();
    if (disk.mounted()) {
        EXPECT_EQ(told, "no space left on device; audio.wav holds " + seconds + " s");
    }
    // A close after it (REC switched off) keeps the file as the stop left it.
    wav.close();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    EXPECT_EQ(wav.stopped_by(), "");
}

// A FIFO under the recording's name took the samples until its buffer was
// full and would then hold the SDR thread in its write.
TEST(WavRecorder, IsNotStartedOverWhatIsNoPlainFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/audio.wav";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    WavRecorder wav;
    EXPECT_FALSE(wav.open(fifo, 8000));
    EXPECT_FALSE(wav.recording());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

}  // namespace
