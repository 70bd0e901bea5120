#include "dsp/wav_recorder.h"

#include "core/settings.h"
#include "dsp/audio_format.h"

#include <QDebug>
#include <QtEndian>
#include <algorithm>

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
    put32(header, 4, data_bytes + (kWavHeaderBytes - 8));
    header.replace(8, 4, "WAVE");
    header.replace(12, 4, "fmt ");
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
    if (recording_)
        return true;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qDebug("Cannot create the recording %s: %s", qUtf8Printable(path),
               qUtf8Printable(file_.errorString()));
        return false;
    }
    sample_rate_ = sample_rate;
    frames_since_sizes_ = 0;
    // On disk at once: a file cut short before the first second is written
    // still starts with its header.
    file_.write(wav_header(sample_rate, 0));
    file_.flush();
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
    for (int done = 0; done < frames; done += kChunkFrames) {
        const int n = std::min(kChunkFrames, frames - done);
        for (int i = 0; i < n; i++) {
            const int first = (done + i) * channels;
            const double left = audio_load_sample(buffer, format, first);
            const double right = channels > 1 ? audio_load_sample(buffer, format, first + 1) : left;
            chunk_[2 * i] = qToLittleEndian(audio_to_int16(left));
            chunk_[2 * i + 1] = qToLittleEndian(audio_to_int16(right));
        }
        file_.write(reinterpret_cast<const char *>(chunk_), qint64(n) * 4);
    }
    frames_since_sizes_ += frames;
    if (frames_since_sizes_ >= sample_rate_)
        write_sizes();
}

void WavRecorder::write_sizes()
{
    // Seeking flushes the buffered samples first; seeking back to the end
    // flushes the header. The file then holds all the header counts.
    const qint64 end = file_.pos();
    file_.seek(0);
    file_.write(wav_header(sample_rate_, uint32_t(end - kWavHeaderBytes)));
    file_.seek(end);
    frames_since_sizes_ = 0;
}

void WavRecorder::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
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
