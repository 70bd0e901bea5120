/*
 * Checks how short MIDI messages are measured, packed and refused, and how the backend behaves on
 * a machine without a sequencer. The message tests need no device, because a recording port takes
 * the bytes that send_short() passes on.
 */
#include "platform/midi/midi_backend.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct LengthCase {
    uint8_t status;
    int length;
};

// Covers both ends of several status ranges, such as 0x80 and 0x9F. Length 0 means that the byte
// cannot start a short message.
TEST(MidiShortMessage, LengthFollowsTheStatusByte)
{
    const LengthCase cases[] = {
        {0x00, 0}, {0x7F, 0},                          // data bytes start nothing
        {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xE0, 3},  // two data bytes
        {0xC0, 2}, {0xDF, 2},                          // one data byte
        {0xF0, 0}, {0xF7, 0},                          // system exclusive
        {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1},
        {0xF8, 1}, {0xFA, 1}, {0xFE, 1}, {0xFF, 1},    // real time and system reset
    };
    for (const LengthCase &c : cases)
        EXPECT_EQ(midi_short_message_length(c.status), c.length) << std::hex << int(c.status);
}

// Stands in for a device by overriding the hook that receives the finished bytes. Each send
// replaces the last, so a test sees one message at a time.
class RecordingOut : public MidiOutPort {
public:
    std::vector<uint8_t> bytes;

protected:
    int send_bytes(const uint8_t *b, size_t n) override
    {
        bytes.assign(b, b + n);
        return MIDI_OK;
    }
};

TEST(MidiShortMessage, WordIsSplitIntoItsBytesAndInvalidStatusIsRefused)
{
    RecordingOut out;
    // The status is the lowest byte: 0x94 takes two data bytes, so 0x3C and 0x7F follow it. For
    // 0xFF the length is 1 and the upper bytes are not sent.
    EXPECT_EQ(out.send_short(0x7F3C94), MIDI_OK);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0x94, 0x3C, 0x7F}));
    EXPECT_EQ(out.send_short(0x0000FF), MIDI_OK);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0xFF}));
    // Emptied so that the last check proves the refused words, a data byte and a system exclusive
    // start, never reached the port.
    out.bytes.clear();
    EXPECT_EQ(out.send_short(0x00003C), MIDI_INVALID_PARAM);
    EXPECT_EQ(out.send_short(0x0000F0), MIDI_INVALID_PARAM);
    EXPECT_TRUE(out.bytes.empty());
}

// Headless machines (CI) have no ALSA sequencer: RtMidi throws there, and the
// layer must turn that into "no device" instead.
TEST(MidiRtMidi, WithoutASequencerThereIsNoDeviceAndNothingThrows)
{
    // With a sequencer present the device counts depend on the machine, so zero could not be
    // expected.
    if (QFileInfo::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has a sequencer";
    MidiBackend &backend = midi_backend();
    EXPECT_EQ(backend.input_count(), 0);
    EXPECT_EQ(backend.output_count(), 0);
    MidiDeviceCaps caps;
    EXPECT_FALSE(backend.input_caps(0, caps));
    std::unique_ptr<MidiInPort> in;
    EXPECT_EQ(backend.open_input(0, [](unsigned, void *, uint32_t, uint32_t) {}, nullptr, in),
              MIDI_BAD_DEVICE);
    EXPECT_FALSE(in);
    std::unique_ptr<MidiOutPort> out;
    EXPECT_EQ(backend.open_output(1, out), MIDI_BAD_DEVICE);
    EXPECT_FALSE(out);
}

}  // namespace
