// A capture stream read in blocking mode (the microphone, the
// virtual-audio-cable input).
#pragma once

#include "dsp/audio_stream.h"

#include <mutex>
#include <vector>

class AudioInput : public AudioStream {
public:
    // device_name: exact device name, or null for device_index (-1 = default).
    AudioInput(const char *device_name, int device_index, int channels, int sample_rate,
               int frames_per_buffer, PaSampleFormat sample_format);
    ~AudioInput() override;

    // Opens and starts the stream: 0, -1 without a device, else PortAudio's status.
    int audio_input_open();
    // Stops and closes the stream; again is harmless.
    void audio_input_close();
    // Blocks until `frames` frames are read and stores them as (left, right)
    // x gain; a mono device gives the same sample to both sides. A failed
    // read leaves out_pairs as it was. Returns 0, -1 without a stream, or
    // PortAudio's status.
    int audio_input_read(double *out_pairs, int frames, double gain);

private:
    std::mutex mutex_;  // the stream, between the reading thread and close
    int running_ = 0;
    std::vector<unsigned char> read_buffer_;
    std::vector<double> pairs_;  // a whole request, kept until every piece has come
};
