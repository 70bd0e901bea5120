#include "dsp/audio_output.h"
#include "dsp/wav_recorder.h"
#include "tests/dsp/alsa_test_home.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

uint32_t le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

uint16_t le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(WavRecorder, HeaderDescribesSixteenBitStereoPcm)
{
    const QByteArray h = wav_header(48000, 0);
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.mid(0, 4), "RIFF");
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(h, 16), 16u);
    EXPECT_EQ(le16(h, 20), 1);
    EXPECT_EQ(le16(h, 22), 2);
    EXPECT_EQ(le32(h, 24), 48000u);
    EXPECT_EQ(le32(h, 28), 192000u);
    EXPECT_EQ(le16(h, 32), 4);
    EXPECT_EQ(le16(h, 34), 16);
    EXPECT_EQ(h.mid(36, 4), "data");
    // Sizes of an empty file: the header alone.
    EXPECT_EQ(le32(h, 4), 36u);
    EXPECT_EQ(le32(h, 40), 0u);
    const QByteArray full = wav_header(48000, 192000);
    EXPECT_EQ(le32(full, 4), 192036u);
    EXPECT_EQ(le32(full, 40), 192000u);
    EXPECT_EQ(full.mid(8, 32), h.mid(8, 32));
}

// While it records, the file on disk (as a killed program leaves it) has a
// header that counts whole frames, all of them in the file, and is never more
// than a second and one block behind its end; the close makes it exact.
TEST(WavRecorder, HeaderFollowsTheFileWhileItRecords)
{
    AlsaTestHome home;
    const QString path = home.file("rec.wav");
    const int rate = 8000, block = 700, blocks = 40;  // 3.5 s in blocks that do not divide a second
    std::vector<float> samples(2 * block, 0.25f);
    WavRecorder wav;
    ASSERT_TRUE(wav.open(path, rate));
    qint64 updates = 0, last_data = 0;
    for (int b = 1; b <= blocks; b++) {
        wav.append(reinterpret_cast<const unsigned char *>(samples.data()), block, 2, paFloat32);
        const QByteArray file = read_all(path);  // what the file holds now, for another reader
        ASSERT_GE(file.size(), 44);
        const qint64 data = le32(file, 40);
        EXPECT_EQ(le32(file, 4), uint32_t(data + 36)) << "block " << b;
        EXPECT_EQ(data % 4, 0) << "block " << b;
        EXPECT_LE(44 + data, file.size()) << "block " << b;
        const qint64 appended = qint64(b) * block;
        EXPECT_LT(appended - data / 4, rate + block) << "block " << b;
        updates += data != last_data ? 1 : 0;
        last_data = data;
    }
    EXPECT_EQ(updates, blocks * block / rate) << "one update a second, not one a block";
    wav.close();
    const QByteArray file = read_all(path);
    ASSERT_EQ(file.size(), 44 + 4 * block * blocks);
    EXPECT_EQ(le32(file, 4), uint32_t(36 + 4 * block * blocks));
    EXPECT_EQ(le32(file, 40), uint32_t(4 * block * blocks));
}

// n frames make a file of 44 + 4n bytes whose sizes are patched at the end;
// a block larger than the conversion chunk is written whole.
TEST(WavRecorder, RecordingOfAnyBlockSizeGetsItsSizesAtTheEnd)
{
    AlsaTestHome home;
    const QString path = home.file("rec.wav");
    const int frames = 40000;
    std::vector<float> block(2 * frames);
    for (int i = 0; i < frames; i++) {
        block[2 * i] = i == 0 ? 1.0f : (i == 1 ? -1.0f : 0.5f);
        block[2 * i + 1] = i == 0 ? 2.0f : -0.5f;
    }
    WavRecorder wav;
    ASSERT_TRUE(wav.open(path, 48000));
    EXPECT_TRUE(wav.open(home.file("other.wav"), 48000)) << "a second start keeps the first file";
    wav.append(reinterpret_cast<const unsigned char *>(block.data()), frames, 2, paFloat32);
    wav.close();
    EXPECT_FALSE(QFile::exists(home.file("other.wav")));
    const QByteArray file = read_all(path);
    ASSERT_EQ(file.size(), 44 + 4 * frames);
    EXPECT_EQ(le32(file, 4), uint32_t(36 + 4 * frames));
    EXPECT_EQ(le32(file, 40), uint32_t(4 * frames));
    const auto *s = reinterpret_cast<const int16_t *>(file.constData() + 44);
    EXPECT_EQ(s[0], 32767);
    EXPECT_EQ(s[1], 32767) << "2.0 clipped, not wrapped";
    EXPECT_EQ(s[2], -32767);
    EXPECT_EQ(s[2 * (frames - 1)], 16383);
    EXPECT_EQ(s[2 * (frames - 1) + 1], -16383);
}

TEST(WavRecorder, FileThatCannotBeCreatedLeavesRecordingOff)
{
    AlsaTestHome home;
    WavRecorder wav;
    EXPECT_FALSE(wav.open(home.file("no/such/folder/a.wav"), 48000));
    EXPECT_FALSE(wav.recording());
    wav.close();
}

// What the speaker plays is what the file holds.
TEST(WavRecorder, SpeakerRecordingMatchesWhatWasPlayed)
{
    AlsaTestHome home;
    const QString path = home.file("audio.wav");
    const int frames = 1024, blocks = 6;
    {
        AudioOutput out(nullptr, -1, 2, 48000, frames, paFloat32);
        ASSERT_EQ(out.audio_output_open(), 0);
        out.OpenWaveFile(path);
        EXPECT_TRUE(out.recording());
        for (int i = 0; i < frames * blocks; i++)
            out.audio_output_put_frame((i % 100) / 200.0, -(i % 50) / 100.0);
        out.audio_output_close();
        EXPECT_FALSE(out.recording()) << "closing the output finishes the recording";
    }
    const QByteArray file = read_all(path);
    ASSERT_EQ(file.size(), 44 + 4 * frames * blocks);
    EXPECT_EQ(le32(file, 40), uint32_t(4 * frames * blocks));
    const auto *s = reinterpret_cast<const int16_t *>(file.constData() + 44);
    for (int i = 0; i < frames * blocks; i += 37) {
        EXPECT_EQ(s[2 * i], int16_t(float((i % 100) / 200.0) * 32767.0)) << i;
        EXPECT_EQ(s[2 * i + 1], int16_t(float(-(i % 50) / 100.0) * 32767.0)) << i;
    }
}

}  // namespace
