// A playback stream fed by PortAudio's callback from a queue of 100 buffers
// (the speaker, the virtual-audio-cable output), with an optional WAV
// recording of everything written to it. The queue keeps a lead-in of
// silence after it ran empty (see AudioFifo); an underrun is the queue
// running empty while it plays.
#pragma once

#include "core/log_limit.h"
#include "dsp/audio_fifo.h"
#include "dsp/audio_stream.h"
#include "dsp/wav_recorder.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

class AudioOutput : public AudioStream {
public:
    // device_name: exact device name, or null for device_index (-1 = default).
    AudioOutput(const char *device_name, int device_index, int channels, int sample_rate,
                int frames_per_buffer, PaSampleFormat sample_format);
    ~AudioOutput() override;

    // Opens and starts the stream: 0, -1 without a device, else PortAudio's status.
    int audio_output_open();
    // Stops and closes the stream and finishes a recording; again is harmless.
    void audio_output_close();
    // One frame (SDR thread); whole buffers go to the queue.
    void audio_output_put_frame(double left, double right);
    // `frames` (left, right) pairs, as put_frame one after the other.
    void audio_output_put_frames(const double *stereo, int frames);
    // One whole buffer of `bytes` in the stream's format to the recording and the queue.
    void audio_output_write(const unsigned char *buffer, int bytes);
    // The writer stops (the radio is switched off): the queue plays out and
    // its running empty is no underrun.
    void audio_output_stream_ends();
    void audio_output_stats();

    // False when the file cannot be created.
    bool OpenWaveFile(const QString &path);
    void CloseWaveFile();

    static int audio_output_stream_callback(const void *input, void *output,
                                            unsigned long frame_count,
                                            const PaStreamCallbackTimeInfo *time_info,
                                            PaStreamCallbackFlags status_flags, void *user_data);

    bool is_open() const { return running_.load() != 0; }
    bool recording() { return wav_.recording(); }
    QString recording_stopped_by() { return wav_.stopped_by(); }
    int fifo_count();
    int underruns();
    int overflows();

private:
    int fill_output(unsigned char *output, int bytes);

    std::mutex mutex_;  // the queue and its counters
    std::atomic<int> running_{0};
    AudioFifo fifo_;
    // Dropped buffers and underruns are logged at most once a second, with counts.
    LogLimit full_log_;
    LogLimit underrun_log_;
    int staging_count_ = 0;
    std::vector<unsigned char> staging_;

    WavRecorder wav_;
};
