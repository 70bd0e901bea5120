/*
 * Writes sound output to a WAV file. open puts down a header that counts no samples, append
 * converts and writes frames and has the header refreshed about once a second, and close writes
 * the final sizes. A failed write ends the recording from inside append, after which further
 * appends do nothing and stopped_by gives the reason. One mutex covers all of this state.
 */
#include "dsp/wav_recorder.h"

#include "core/file_save.h"
#include "core/settings.h"
#include "dsp/audio_format.h"

#include <QDebug>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

void put16(QByteArray &bytes, int offset, uint16_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

void put32(QByteArray &bytes, int offset, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace

QByteArray wav_header(int sample_rate, uint32_t data_bytes)
{
    QByteArray header(kWavHeaderBytes, '\0');
    header.replace(0, 4, "RIFF");
    // The RIFF size leaves out its own first 8 bytes. One second at 44100 is 176400 bytes of
    // samples, so this field holds 176436.
    put32(header, 4, data_bytes + (kWavHeaderBytes - 8));
    header.replace(8, 4, "WAVE");
    header.replace(12, 4, "fmt ");
    // A format block of 16 bytes: PCM, two channels, the rate, bytes per second, 4 bytes per frame
    // and 16 bits per sample.
    put32(header, 16, 16);
    put16(header, 20, 1);
    put16(header, 22, 2);
    put32(header, 24, uint32_t(sample_rate));
    put32(header, 28, uint32_t(sample_rate) * 4);
    put16(header, 32, 4);
    put16(header, 34, 16);
    header.replace(36, 4, "data");
    put32(header, 40, data_bytes);
    return header;
}

bool WavRecorder::open(const QString &path, int sample_rate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The running recording goes on in its own file; the new path is ignored.
    if (recording_)
        return true;
    file_.setFileName(path);
    stopped_by_.clear();
    // A FIFO under the name would take the samples until its buffer is full
    // and then hold the SDR thread in its write; a device or a folder is no
    // recording either.
    if (const QFileInfo there(path); there.exists() && !there.isFile()) {
        qWarning("Cannot create the recording %s: it is not a plain file", qUtf8Printable(path));
        return false;
    }
    // On disk at once: a file cut short before the first second is written
    // still starts with its header.
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file_.write(wav_header(sample_rate, 0)) != kWavHeaderBytes) {
        qWarning("Cannot create the recording %s: %s", qUtf8Printable(path), qUtf8Printable(file_.errorString()));
        file_.close();
        return false;
    }
    sample_rate_ = sample_rate;
    data_bytes_ = 0;
    frames_since_sizes_ = 0;
    if (debug_trace)
        qDebug("OpenWaveFile(%s): header is %d bytes", qUtf8Printable(path), kWavHeaderBytes);
    recording_ = true;
    return true;
}

void WavRecorder::append(const unsigned char *buffer, int frames, int channels,
                         PaSampleFormat format)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recording_ || channels < 1)
        return;
    // Works in pieces that fit chunk_: 40000 frames go out as 16384, 16384 and 7232.
    for (int done = 0; done < frames; done += kChunkFrames) {
        const int n = std::min(kChunkFrames, frames - done);
        for (int i = 0; i < n; i++) {
            const int first = (done + i) * channels;
            const double left = audio_load_sample(buffer, format, first);
            const double right = channels > 1 ? audio_load_sample(buffer, format, first + 1) : left;
            chunk_[2 * i] = qToLittleEndian(audio_to_int16(left));
            chunk_[2 * i + 1] = qToLittleEndian(audio_to_int16(right));
        }
        const qint64 bytes = qint64(n) * 4;
        // The header's sizes are 32-bit: a recording stops before it outgrows them.
        const qint64 room = qint64(UINT32_MAX - kWavHeaderBytes) - data_bytes_;
        errno = 0;
        const qint64 written = bytes <= room ? file_.write(reinterpret_cast<const char *>(chunk_), bytes) : -1;
        // A short write still put bytes on disk; they are counted so that stop_on_failure can cut
        // the file at a whole frame.
        if (written > 0)
            data_bytes_ += uint32_t(written);
        if (written != bytes) {
            stop_on_failure(bytes <= room ? file_failure(file_)
                                          : QStringLiteral("the file has reached the largest size a WAV header "
                                                           "can count"));
            return;
        }
    }
    frames_since_sizes_ += frames;
    if (frames_since_sizes_ >= sample_rate_)
        write_sizes();
}

void WavRecorder::write_sizes()
{
    // Over bytes already there: this write needs no room on the disk.
    if (!file_.seek(0) || file_.write(wav_header(sample_rate_, data_bytes_)) != kWavHeaderBytes ||
        !file_.seek(kWavHeaderBytes + qint64(data_bytes_)))
        qWarning("The recording %s: its header cannot be written: %s", qUtf8Printable(file_.fileName()),
                 qUtf8Printable(file_.errorString()));
    frames_since_sizes_ = 0;
}

void WavRecorder::stop_on_failure(const QString &why)
{
    // A frame cut by the failed write is no sample: the file ends at the
    // last whole one.
    data_bytes_ -= data_bytes_ % 4;
    file_.resize(kWavHeaderBytes + qint64(data_bytes_));
    write_sizes();
    file_.close();
    recording_ = false;
    const double seconds = sample_rate_ > 0 ? data_bytes_ / 4.0 / sample_rate_ : 0.0;
    stopped_by_ = QStringLiteral("%1; %2 holds %3 s")
                      .arg(why, QFileInfo(file_.fileName()).fileName(), QString::number(seconds, 'f', 1));
    qWarning("The recording %s stopped: %s", qUtf8Printable(file_.fileName()), qUtf8Printable(stopped_by_));
}

void WavRecorder::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Forgets the reason even when the recording has already stopped by itself; the file is closed
    // by then, so its header is not written again.
    stopped_by_.clear();
    if (!file_.isOpen())
        return;
    recording_ = false;
    write_sizes();
    file_.close();
}

bool WavRecorder::recording()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return recording_;
}

QString WavRecorder::stopped_by()
{
    // The SDR thread may be setting the text in append, so the copy is made under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_by_;
}
