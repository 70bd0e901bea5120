/*
 * Checks the conversions between doubles, where 1.0 is full scale, and the raw bytes of PortAudio
 * sample formats: sizes, clipping, a store read back, and loads from hand-made bytes. The tests
 * share no state, and the index passed to store and load counts samples, not bytes.
 */
#include "dsp/audio_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AudioFormat, BytesPerSample)
{
    EXPECT_EQ(audio_bytes_per_sample(paFloat32), 4);
    EXPECT_EQ(audio_bytes_per_sample(paInt32), 4);
    EXPECT_EQ(audio_bytes_per_sample(paInt24), 3);
    EXPECT_EQ(audio_bytes_per_sample(paInt16), 2);
    EXPECT_EQ(audio_bytes_per_sample(paInt8), 1);
    EXPECT_EQ(audio_bytes_per_sample(paUInt8), 2);
}

// Full scale maps to +-32767 and anything beyond saturates: a wrapped sample
// would turn a loud peak into a full-scale click of the other sign.
TEST(AudioFormat, SixteenBitsClipAtFullScale)
{
    EXPECT_EQ(audio_to_int16(1.0), 32767);
    EXPECT_EQ(audio_to_int16(-1.0), -32767);
    EXPECT_EQ(audio_to_int16(1.5), 32767);
    EXPECT_EQ(audio_to_int16(-3.0), -32767);
    // 0.5 * 32767 is 16383.5, so rounding to nearest would give 16384 here.
    EXPECT_EQ(audio_to_int16(0.5), 16383);  // truncated toward zero
    EXPECT_EQ(audio_to_int16(-0.5), -16383);
    EXPECT_EQ(audio_to_int8(2.0), 127);
    EXPECT_EQ(audio_to_int8(-2.0), -127);
}

TEST(AudioFormat, StoreAndLoadRoundTripEachFormat)
{
    for (PaSampleFormat format : {paFloat32, paInt16, paInt8}) {
        std::vector<unsigned char> buf(16);
        audio_store_sample(buf.data(), format, 1, 0.5);
        EXPECT_NEAR(audio_load_sample(buf.data(), format, 1), 0.5, 0.01) << format;
        // Sample 0 keeps the zero it was created with, so a store at index 1 must not spill into
        // its neighbour.
        EXPECT_EQ(audio_load_sample(buf.data(), format, 0), 0.0) << format;
    }
}

TEST(AudioFormat, LoadsPackedTwentyFourAndThirtyTwoBitSamples)
{
    // Low byte first: 0xC00000 is -4194304, which over 8388608 is exactly -0.5; 0x3FFFFF is
    // 4194303, one step short of 0.5.
    const unsigned char int24[] = {0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x3F};  // -0.5, ~+0.5
    EXPECT_DOUBLE_EQ(audio_load_sample(int24, paInt24, 0), -0.5);
    EXPECT_NEAR(audio_load_sample(int24, paInt24, 1), 0.5, 1e-6);
    const int32_t int32[] = {INT32_MIN, 1 << 30};
    EXPECT_DOUBLE_EQ(audio_load_sample(reinterpret_cast<const unsigned char *>(int32), paInt32, 0),
                     -1.0);
    EXPECT_DOUBLE_EQ(audio_load_sample(reinterpret_cast<const unsigned char *>(int32), paInt32, 1),
                     0.5);
    EXPECT_EQ(audio_load_sample(int24, paUInt8, 0), 0.0);
}

}  // namespace
