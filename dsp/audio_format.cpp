/*
 * Converts samples between doubles and the raw bytes of PortAudio buffers. Storing goes through
 * one clipping function and then a scale for the format; loading divides by the power of two of
 * the integer's range. Storing handles float32, int16 and int8, while loading also reads int32 and
 * int24. Samples are moved with memcpy, so a buffer needs no alignment.
 */
#include "dsp/audio_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int audio_bytes_per_sample(PaSampleFormat format)
{
    switch (format) {
    case paFloat32:
    case paInt32:
        return 4;
    case paInt24:
        return 3;
    case paInt8:
        return 1;
    default:
        return 2;
    }
}

double audio_output_sample(double value)
{
    // The finite test has to come first: clamp compares, and comparisons with a NaN are false, so
    // the NaN would pass through it.
    return std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0;
}

int16_t audio_to_int16(double value)
{
    // The cast truncates towards zero: 0.5 gives 16383.5 and is stored as 16383. Full scale is
    // +-32767, so -32768 is not produced.
    return static_cast<int16_t>(audio_output_sample(value) * 32767.0);
}

int8_t audio_to_int8(double value)
{
    return static_cast<int8_t>(audio_output_sample(value) * 127.0);
}

float audio_to_float(double value)
{
    return static_cast<float>(audio_output_sample(value));
}

void audio_store_sample(unsigned char *buffer, PaSampleFormat format, int index, double value)
{
    switch (format) {
    case paFloat32: {
        const float f = audio_to_float(value);
        std::memcpy(buffer + 4 * index, &f, sizeof f);
        break;
    }
    case paInt16: {
        const int16_t s = audio_to_int16(value);
        std::memcpy(buffer + 2 * index, &s, sizeof s);
        break;
    }
    case paInt8: {
        const int8_t s = audio_to_int8(value);
        std::memcpy(buffer + index, &s, sizeof s);
        break;
    }
    default:
        break;
    }
}

namespace {

// One loop for each format, with no test of it per sample.
template <typename Sample, typename Convert>
void store_frames_as(unsigned char *buffer, int channels, int first_frame, const double *stereo, int frames,
                     Convert convert)
{
    for (int f = 0; f < frames; ++f) {
        // The offset is in bytes: for int16 stereo, frame 3 starts at 2 * (3 * 2) = 12.
        unsigned char *to = buffer + sizeof(Sample) * static_cast<size_t>((first_frame + f) * channels);
        const Sample left = convert(stereo[2 * f]);
        std::memcpy(to, &left, sizeof left);
        if (channels == 2) {
            const Sample right = convert(stereo[2 * f + 1]);
            std::memcpy(to + sizeof(Sample), &right, sizeof right);
        }
    }
}

}  // namespace

void audio_store_frames(unsigned char *buffer, PaSampleFormat format, int channels, int first_frame,
                        const double *stereo, int frames)
{
    switch (format) {
    case paFloat32:
        store_frames_as<float>(buffer, channels, first_frame, stereo, frames, audio_to_float);
        break;
    case paInt16:
        store_frames_as<int16_t>(buffer, channels, first_frame, stereo, frames, audio_to_int16);
        break;
    case paInt8:
        store_frames_as<int8_t>(buffer, channels, first_frame, stereo, frames, audio_to_int8);
        break;
    default:
        break;
    }
}

double audio_load_sample(const unsigned char *buffer, PaSampleFormat format, int index)
{
    switch (format) {
    case paFloat32: {
        float f;
        std::memcpy(&f, buffer + 4 * index, sizeof f);
        return f;
    }
    case paInt32: {
        int32_t s;
        std::memcpy(&s, buffer + 4 * index, sizeof s);
        return s / 2147483648.0;
    }
    case paInt24: {
        // Packed little-endian three bytes, as PortAudio delivers them.
        const unsigned char *p = buffer + 3 * index;
        // The three bytes go into the top of the 32-bit word so that the shift back by 8 extends
        // the sign: FF FF FF becomes FFFFFF00, then -1, and is returned as -1 / 8388608.
        int32_t s = (int32_t(p[2]) << 24) | (int32_t(p[1]) << 16) | (int32_t(p[0]) << 8);
        return (s >> 8) / 8388608.0;
    }
    case paInt16: {
        int16_t s;
        std::memcpy(&s, buffer + 2 * index, sizeof s);
        return s / 32768.0;
    }
    case paInt8: {
        int8_t s;
        std::memcpy(&s, buffer + index, sizeof s);
        return s / 128.0;
    }
    default:
        return 0.0;
    }
}
