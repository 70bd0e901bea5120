// Sample conversion between the program's doubles (full scale +-1.0) and the
// sound devices' PortAudio sample formats.
#pragma once

#include <portaudio.h>

#include <cstdint>

// Bytes of one sample: float32 and int32 4, int24 3, int8 1, any other 2.
int audio_bytes_per_sample(PaSampleFormat format);

// What every sound sink (the speaker, the virtual cable, the recording) is
// given for a sample: clipped to +-1.0, so a loud sample saturates instead of
// wrapping round to the opposite sign, and silence for a sample that is not
// a number or infinite (a sound device turns those into full scale).
double audio_output_sample(double value);

// Full-scale conversions of audio_output_sample's result.
int16_t audio_to_int16(double value);
int8_t audio_to_int8(double value);
float audio_to_float(double value);

// Stores `value` as sample `index` of an interleaved buffer in `format`
// (float32, int16 or int8; other formats store nothing).
void audio_store_sample(unsigned char *buffer, PaSampleFormat format, int index, double value);

// Stores `frames` (left, right) pairs of `stereo` as frames first_frame on of
// an interleaved buffer of `channels` channels in `format`: left in the
// first channel, right in the second when there are two.
void audio_store_frames(unsigned char *buffer, PaSampleFormat format, int channels, int first_frame,
                        const double *stereo, int frames);

// Sample `index` of an interleaved buffer in `format`, scaled to +-1.0
// (0.0 for a format the program does not know).
double audio_load_sample(const unsigned char *buffer, PaSampleFormat format, int index);
