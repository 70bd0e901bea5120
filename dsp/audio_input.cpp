/*
 * Captures sound by blocking reads: opening passes PortAudio no callback, and the reading thread
 * waits in Pa_ReadStream. Each read goes from raw bytes through audio_load_sample into a scratch
 * vector and from there to the caller. One mutex covers open, read and close, so the stream and
 * its buffers cannot disappear in the middle of a read.
 */
#include "dsp/audio_input.h"

#include "core/settings.h"
#include "dsp/audio_format.h"

#include <QDebug>
#include <algorithm>

AudioInput::AudioInput(const char *device_name, int device_index, int channels, int sample_rate,
                       int frames_per_buffer, PaSampleFormat sample_format)
    : AudioStream(device_name, device_index, channels, sample_rate, frames_per_buffer,
                  sample_format, true)
{
}

AudioInput::~AudioInput()
{
    // The stream has to be closed here, before the base destructor gives up its share of PortAudio
    // and may end the library.
    audio_input_close();
}

int AudioInput::audio_input_open()
{
    if (device_.index < 0) {
        qDebug("Audio Input device not available");
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_)
        return 0;
    buffer_size_ = audio_bytes_per_sample(sample_format_) * frames_per_buffer_ * channels_;
    status_ = Pa_OpenStream(&stream_, &device_.parameters, nullptr, sample_rate_,
                            frames_per_buffer_, paNoFlag, nullptr, nullptr);
    if (status_ != paNoError) {
        stream_ = nullptr;
        qDebug("PA_OpenStream failed, status=%d %s", status_, Pa_GetErrorText(status_));
        return status_;
    }
    // Counted as soon as it is open, before the start: close uncounts a stream whenever stream_ is
    // set, so the two balance even if the start fails.
    audio_system_stream_opened();
    running_ = 1;
    read_buffer_.assign(buffer_size_, 0);
    status_ = Pa_StartStream(stream_);
    if (status_ != paNoError) {
        qDebug("PA_StartStream failed, status=%d %s", status_, Pa_GetErrorText(status_));
        return status_;
    }
    if (debug_enabled)
        qDebug("audio_input_open successful");
    return 0;
}

void AudioInput::audio_input_close()
{
    // No callback shares the lock, so holding it across the stop is safe; it
    // makes the close wait for a read in progress.
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) {
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
        audio_system_stream_closed();
        stream_ = nullptr;
    }
    running_ = 0;
    read_buffer_.clear();
    read_buffer_.shrink_to_fit();
}

int AudioInput::audio_input_read(double *out_pairs, int frames, double gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_ || frames_per_buffer_ < 1)
        return -1;
    // The read buffer holds one stream buffer, so a longer request is read
    // in pieces of that size; nothing is stored until all of it has come.
    std::vector<double> &pairs = pairs_;
    // A member rather than a local, so that repeated reads of the same length reuse its memory.
    pairs.resize(size_t(2) * frames);
    for (int done = 0; done < frames; done += frames_per_buffer_) {
        // With 480 frames per buffer, a request for 1000 is read as 480, 480 and 40.
        const int n = std::min(frames_per_buffer_, frames - done);
        status_ = Pa_ReadStream(stream_, read_buffer_.data(), n);
        if (status_ != paNoError) {
            qDebug("Pa_ReadStream failed, status=%d %s", status_, Pa_GetErrorText(status_));
            return status_;
        }
        for (int i = 0; i < n; i++) {
            // Samples are interleaved: on a stereo device frame 3 is samples 6 and 7. Channels
            // after the second are skipped.
            const int first = i * channels_;
            const double left = audio_load_sample(read_buffer_.data(), sample_format_, first);
            const double right =
                channels_ > 1 ? audio_load_sample(read_buffer_.data(), sample_format_, first + 1)
                              : left;
            pairs[2 * (done + i)] = left * gain;
            pairs[2 * (done + i) + 1] = right * gain;
        }
    }
    std::copy(pairs.begin(), pairs.end(), out_pairs);
    return 0;
}
