/*
 * Carries sound from the writer's thread to PortAudio's callback. Frames are converted into a
 * staging buffer; each time it fills, it goes to the recording and then into the queue, from which
 * the callback takes buffers at the card's pace. mutex_ guards the queue and the hand-over of
 * stream_, while the atomic running_ lets the callback and the writer see a close without taking
 * the lock.
 */
#include "dsp/audio_output.h"

#include "core/settings.h"
#include "dsp/audio_format.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The slack the queue keeps for a late writer (see AudioFifo): long enough
// for a receive pass held up on a busy machine, short enough not to be heard
// as a lag behind the tuning knob.
constexpr double kLeadInSeconds = 0.15;

// Turns the lead-in time into whole buffers, rounded up: at 48000 Hz with 512 frames, 7200 / 512 =
// 14.06 gives 15. Small buffers meet the cap of 50, half the queue: 64 frames would need 113. The
// other half stays free for the writer's bursts during the lead-in.
int lead_in_buffers(int sample_rate, int frames_per_buffer)
{
    if (frames_per_buffer < 1)
        return 1;
    const double buffers = std::ceil(kLeadInSeconds * sample_rate / frames_per_buffer);
    return std::clamp(int(buffers), 1, kAudioFifoBuffers / 2);
}

}  // namespace

AudioOutput::AudioOutput(const char *device_name, int device_index, int channels,
                         int sample_rate, int frames_per_buffer, PaSampleFormat sample_format)
    : AudioStream(device_name, device_index, channels, sample_rate, frames_per_buffer,
                  sample_format, false)
{
}

AudioOutput::~AudioOutput()
{
    // Closing first stops the callback, which uses this object's queue and mutex, before the
    // members are destroyed and the base releases PortAudio.
    audio_output_close();
}

int AudioOutput::audio_output_open()
{
    if (device_.index < 0) {
        qDebug("Audio Output device not available");
        return -1;
    }
    if (stream_)
        return 0;
    buffer_size_ = audio_bytes_per_sample(sample_format_) * frames_per_buffer_ * channels_;
    if (debug_enabled)
        qDebug("audio_output_open: num_chan: %d num_samples: %d sample_size: %d buffer_size: %d",
               channels_, frames_per_buffer_, audio_bytes_per_sample(sample_format_), buffer_size_);
    {
        // The queue must be ready before the stream starts, because the callback may come at once.
        std::lock_guard<std::mutex> lock(mutex_);
        fifo_.set_lead_in(lead_in_buffers(sample_rate_, frames_per_buffer_));
        fifo_.allocate(buffer_size_);
    }
    staging_.assign(buffer_size_, 0);
    staging_count_ = 0;

    // Opened into a local and published under the lock below, so audio_output_write sees either no
    // stream or one fully opened.
    PaStream *stream = nullptr;
    status_ = Pa_OpenStream(&stream, nullptr, &device_.parameters, sample_rate_,
                            frames_per_buffer_, paNoFlag, audio_output_stream_callback, this);
    if (status_ != paNoError) {
        qDebug("PA_OpenStream failed, status=%d %s", status_, Pa_GetErrorText(status_));
        return status_;
    }
    audio_system_stream_opened();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stream_ = stream;
    }
    // Set before the start: a callback that found it 0 would return paComplete and end the stream
    // just as it begins.
    running_ = 1;
    status_ = Pa_StartStream(stream);
    if (status_ != paNoError) {
        qDebug("PA_StartStream failed, status=%d %s", status_, Pa_GetErrorText(status_));
        return status_;
    }
    if (debug_enabled)
        qDebug("audio_output_open successful");
    return 0;
}

void AudioOutput::audio_output_close()
{
    // The callback takes the queue's lock, and aborting waits for a callback
    // in progress: so the stream is stopped with the lock released.
    PaStream *stream;
    {
        // Taking stream_ away under the lock makes later writes return early and gives a second
        // close nothing to stop.
        std::lock_guard<std::mutex> lock(mutex_);
        stream = stream_;
        stream_ = nullptr;
        running_ = 0;
    }
    if (stream) {
        Pa_AbortStream(stream);
        Pa_CloseStream(stream);
        audio_system_stream_closed();
    }
    {
        // The buffers are freed after the stream is closed, when no callback can be reading them.
        std::lock_guard<std::mutex> lock(mutex_);
        fifo_.release();
    }
    staging_count_ = 0;
    wav_.close();
}

void AudioOutput::audio_output_put_frame(double left, double right)
{
    const double frame[2] = {left, right};
    audio_output_put_frames(frame, 1);
}

void AudioOutput::audio_output_put_frames(const double *stereo, int frames)
{
    for (int done = 0; done < frames;) {
        // Tested again for each run, since a close may come from another thread in between. An
        // empty staging_ also covers zero frames per buffer, where run would stay 0 and the loop
        // would not end.
        if (!running_ || staging_.empty())
            return;
        // With 400 of 512 frames staged and 300 arriving, the first run takes 112 and completes
        // the buffer; the remaining 188 start the next one.
        const int run = std::min(frames - done, frames_per_buffer_ - staging_count_);
        audio_store_frames(staging_.data(), sample_format_, channels_, staging_count_, stereo + 2 * done, run);
        done += run;
        staging_count_ += run;
        if (staging_count_ >= frames_per_buffer_) {
            audio_output_write(staging_.data(), buffer_size_);
            staging_count_ = 0;
        }
    }
}

void AudioOutput::audio_output_write(const unsigned char *buffer, int bytes)
{
    // Recording comes before the lock and the queue, so a buffer the queue drops is still passed
    // to the recorder, and the callback does not wait for that work.
    const int frame_bytes = audio_bytes_per_sample(sample_format_) * channels_;
    if (frame_bytes > 0)
        wav_.append(buffer, bytes / frame_bytes, channels_, sample_format_);

    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_ || !fifo_.allocated())
        return;
    // The log limit is asked only after a failed push, so accepted buffers do not use up its
    // allowance.
    if (!fifo_.push(buffer, bytes) && full_log_.allow()) {
        qDebug("audioOutput: FIFO is full");
        if (const int more = full_log_.take_held_back())
            qDebug("audioOutput: %d more buffers dropped since the last line", more);
    }
}

void AudioOutput::audio_output_stream_ends()
{
    std::lock_guard<std::mutex> lock(mutex_);
    fifo_.stream_ends();
}

int AudioOutput::fill_output(unsigned char *output, int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The count adds up until a line may be written, so the lines sum to
    // every underrun.
    if (fifo_.pop(output, bytes) && fifo_.underruns() > 0 && underrun_log_.allow()) {
        qDebug("audioOutput: underruns: %d", fifo_.underruns());
        fifo_.clear_underruns();
    }
    return paContinue;
}

int AudioOutput::audio_output_stream_callback(const void *, void *output,
                                              unsigned long frame_count,
                                              const PaStreamCallbackTimeInfo *,
                                              PaStreamCallbackFlags, void *user_data)
{
    audio_name_callback_thread("audio_out");
    // PortAudio takes a plain function, so the object comes back through the user_data given at
    // opening.
    auto *self = static_cast<AudioOutput *>(user_data);
    const int bytes =
        int(frame_count) * audio_bytes_per_sample(self->sample_format_) * self->channels_;
    if (!self->running_) {
        // The buffer of the last callback is still played: silence, not
        // what the buffer held from an earlier one.
        std::memset(output, 0, size_t(bytes));
        return paComplete;
    }
    return self->fill_output(static_cast<unsigned char *>(output), bytes);
}

void AudioOutput::audio_output_stats()
{
    if (!debug_trace)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    qDebug("Max:%d Cur:%d Underruns:%d Overflows:%d", fifo_.max_seen(), fifo_.count(),
           fifo_.underruns(), fifo_.overflows());
    // Each statistics line starts the counters afresh. Underruns are also cleared by their own log
    // line, so the number here covers the time since the later of the two.
    fifo_.clear_stats();
}

bool AudioOutput::OpenWaveFile(const QString &path)
{
    return wav_.open(path, sample_rate_);
}

void AudioOutput::CloseWaveFile()
{
    wav_.close();
}

int AudioOutput::fifo_count()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fifo_.count();
}

int AudioOutput::underruns()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fifo_.underruns();
}

int AudioOutput::overflows()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fifo_.overflows();
}
