/*
 * Ties an audio object's life to PortAudio's: the constructor acquires the library before it looks
 * up a device, and the destructor releases it only if that acquire succeeded.
 */
#include "dsp/audio_stream.h"

AudioStream::AudioStream(const char *device_name, int device_index, int channels,
                         int sample_rate, int frames_per_buffer, PaSampleFormat sample_format,
                         bool input)
    : QObject(nullptr),
      channels_(channels),
      frames_per_buffer_(frames_per_buffer),
      sample_format_(sample_format),
      sample_rate_(sample_rate),
      pa_up_(audio_system_acquire())
{
    if (pa_up_)
        device_ = audio_choose_device(device_name, device_index, channels, sample_format, input);
}

AudioStream::~AudioStream()
{
    if (pa_up_)
        audio_system_release();
}
