// The WAV recording of a sound output: 16-bit stereo PCM after a 44-byte
// header whose two sizes follow the samples written: brought up to date after
// each second of samples and when the recording ends, so a program killed
// while it records leaves a file that plays up to its last second. A write
// that fails (a full disk) ends the recording there, with a header that
// counts every whole frame on disk, and says why.
#pragma once

#include <portaudio.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <mutex>

constexpr int kWavHeaderBytes = 44;

// The header of a 16-bit stereo PCM file at `sample_rate` whose samples
// take `data_bytes` bytes.
QByteArray wav_header(int sample_rate, uint32_t data_bytes);

// Started and ended on the GUI thread, appended to by the SDR thread: the
// recorder's own lock keeps the two apart.
class WavRecorder {
public:
    WavRecorder() = default;
    ~WavRecorder() { close(); }
    WavRecorder(const WavRecorder &) = delete;
    WavRecorder &operator=(const WavRecorder &) = delete;

    // Creates the file and writes the header; nothing while already
    // recording. False when the file cannot be created, or when what is
    // there under the name is no plain file (a FIFO would hold the writer).
    bool open(const QString &path, int sample_rate);
    // Appends `frames` frames of an interleaved buffer as 16-bit stereo; a
    // mono buffer goes to both sides. Any number of frames is taken.
    void append(const unsigned char *buffer, int frames, int channels, PaSampleFormat format);
    // Writes the sizes into the header and closes the file.
    void close();
    bool recording();
    // Why the recording stopped by itself, with what the file holds ("no
    // space left on device; audio.wav holds 10.8 s"); empty while it records,
    // after a close, and after a start.
    QString stopped_by();

private:
    static constexpr int kChunkFrames = 16384;

    // Writes the header for the samples written so far, with the lock held.
    // The file is unbuffered: the samples are on disk before the header that
    // counts them, so the sizes never claim more than the file holds.
    void write_sizes();
    // Ends the recording after a failed write, with the lock held: the file
    // keeps its whole frames and a header that counts them.
    void stop_on_failure(const QString &why);

    std::mutex mutex_;
    QFile file_;
    bool recording_ = false;
    int sample_rate_ = 0;
    uint32_t data_bytes_ = 0;     // on disk after the header
    int frames_since_sizes_ = 0;  // frames appended since the header was written
    QString stopped_by_;
    int16_t chunk_[2 * kChunkFrames];
};
