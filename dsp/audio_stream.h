// What the capture and playback objects share: the stream set-up, the
// chosen device and the object's share of PortAudio's life.
#pragma once

#include "dsp/audio_system.h"

#include <QObject>

class AudioStream : public QObject {
public:
    int device() const { return device_.index; }
    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }
    int buffer_size() const { return buffer_size_; }

protected:
    // device_name: exact device name, or null for device_index (-1 = default).
    AudioStream(const char *device_name, int device_index, int channels, int sample_rate,
                int frames_per_buffer, PaSampleFormat sample_format, bool input);
    // The derived object closes its stream first; this ends PortAudio when
    // nothing else uses it.
    ~AudioStream() override;

    const int channels_;
    const int frames_per_buffer_;
    const PaSampleFormat sample_format_;
    const int sample_rate_;
    int buffer_size_ = 0;
    const bool pa_up_;
    AudioDevice device_;
    PaStream *stream_ = nullptr;
    int status_ = 0;
};
