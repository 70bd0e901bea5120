// Writing frequencies into set commands and decoding replies, on buffers.
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_codec.h"
#include "tests/radio/rigfile/rig_test_support.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

// The other fields stay zero. With validate_length at 0 there is no pattern to match, so a test
// that needs one fills it in itself. The bytes must fit the command array.
OmniRigCommand make_command(const char *bytes, bool binary)
{
    OmniRigCommand command{};
    const QByteArray data = rig_bytes(bytes);
    command.is_binary = binary;
    command.command_length = int(data.size());
    std::memcpy(command.command, data.constData(), data.size());
    return command;
}

QByteArray sent(const OmniRigCommand &command)
{
    return QByteArray(reinterpret_cast<const char *>(command.command), command.command_length);
}

struct EncodeCase {
    const char *name;
    const char *command;
    OmniRigValue value;
    int frequency;
    // Expected return value: 0 when the field was written, 1 when there is no usable field or
    // command, -1 for a format the encoder does not write.
    int status;
    const char *result;
};

void PrintTo(const EncodeCase &c, std::ostream *os) { *os << c.name; }

class FrequencyEncoding : public testing::TestWithParam<EncodeCase> {};

} // namespace

TEST_P(FrequencyEncoding, WritesTheFieldTheFileAsksFor)
{
    const EncodeCase &c = GetParam();
    // The opening bracket that makes rig_bytes read text also marks the command as not binary.
    OmniRigCommand command = make_command(c.command, c.command[0] != '(');
    command.value_fields[0] = c.value;
    EXPECT_EQ(omnirig_encode_frequency(command, c.frequency), c.status);
    // The whole command is compared, so a byte changed outside the field fails the case too, and
    // the refused cases prove that nothing was touched.
    EXPECT_EQ(sent(command), rig_bytes(c.result));
}

// 1420000 in four BCD bytes is 01 42 00 00 for vfBcdBU and 00 00 42 01 for vfBcdLU, and the fifth
// byte keeps its 01. A text field pads with zeros or keeps the lowest digits, so 1234567 in four
// places gives 4567. In the last case a field of 11 from offset 4 would end at 15 in a command of
// 7 bytes, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Formats, FrequencyEncoding,
    testing::Values(
        EncodeCase{"BcdBU", "0000000001", {0, 4, vfBcdBU, 1, 0, 0}, 1420000, 0, "0142000001"},
        EncodeCase{"BcdLU", "0000000001", {0, 4, vfBcdLU, 1, 0, 0}, 1420000, 0, "0000420101"},
        EncodeCase{"BcdLUFramed", "FEFE58E0050000000000FD", {5, 5, vfBcdLU, 1, 0, 0}, 1420000, 0,
                   "FEFE58E0050000420100FD"},
        EncodeCase{"Text11", "(FA00000000000;)", {2, 11, vfText, 1, 0, 0}, 1420000, 0, "(FA00001420000;)"},
        EncodeCase{"TextKeepsLowestDigits", "(FA0000;)", {2, 4, vfText, 1, 0, 0}, 1234567, 0, "(FA4567;)"},
        EncodeCase{"UnknownFormat", "(FA0000;)", {2, 4, vfBinL, 1, 0, 0}, 1234567, -1, "(FA0000;)"},
        EncodeCase{"NoLength", "(FA0000;)", {2, 0, vfText, 1, 0, 0}, 1234567, 1, "(FA0000;)"},
        EncodeCase{"NoCommand", "()", {0, 4, vfText, 1, 0, 0}, 1234567, 1, "()"},
        EncodeCase{"FieldBeyondCommand", "(FA0000;)", {4, 11, vfText, 1, 0, 0}, 1234567, 1, "(FA0000;)"}),
    [](const testing::TestParamInfo<EncodeCase> &info) { return std::string(info.param.name); });

// Two digits make one BCD byte, so reversing pairs turns the byte order round without swapping the
// digits inside a byte: 00 50 21 14 00 becomes 00 14 21 50 00. Text of odd length is left as it
// is.
TEST(SwapBytePairs, ReversesThePairs)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""}, {"12", "12"}, {"123", "123"}, {"1234", "3412"}, {"0050211400", "0014215000"},
        {"00001420", "20140000"}};
    for (const auto &[in, out] : cases) {
        QByteArray text(in);
        SwapBytePairs(text);
        EXPECT_EQ(text, out) << in;
    }
}

class ReplyDecoding : public testing::Test {
protected:
    RigBench bench;
    void SetUp() override { RunOmniRigInit(); }
    // The decoder gets a full-sized buffer, as from the port, with the real length beside it. The
    // zeros after the reply must not be taken for received bytes.
    bool handle(const OmniRigCommand &command, const char *reply)
    {
        uint8_t buffer[kOmniRigReplySize] = {};
        const QByteArray bytes = rig_bytes(reply);
        std::memcpy(buffer, bytes.constData(), bytes.size());
        return omnirig_handle_reply(command, buffer, int(bytes.size()));
    }
};

TEST_F(ReplyDecoding, BcdValuesInBothByteOrders)
{
    OmniRigCommand command = make_command("00", true);
    // The same five bytes are read twice: vfBcdLU reverses 00 50 21 14 00 into 0014215000, while
    // vfBcdBU keeps the order received.
    command.value_fields[0] = {0, 5, vfBcdLU, 1, 0, pmFreqA};
    command.value_fields[1] = {0, 5, vfBcdBU, 1, 0, pmFreqB};
    command.value_fields[2] = {1, 2, vfText, 1, 0, pmSplitOn};  // no text kept for it
    EXPECT_TRUE(handle(command, "0050211400"));
    EXPECT_STREQ(omnirig_value_texts[pmFreqA], "0014215000");
    EXPECT_STREQ(omnirig_value_texts[pmFreqB], "0050211400");
}

TEST_F(ReplyDecoding, ShortReplyDecodesToEmptyText)
{
    OmniRigCommand command = make_command("(IF;)", false);
    // The field needs bytes 2 to 12, but the reply has only 7. The reply still counts as handled,
    // and the old text is cleared so that it cannot pass for a fresh value.
    command.value_fields[0] = {2, 11, vfText, 1, 0, pmFreq};
    std::strcpy(omnirig_value_texts[pmFreq], "stale");
    EXPECT_TRUE(handle(command, "(IF0001;)"));
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "");
}

TEST_F(ReplyDecoding, DecodedTextsAreCapped)
{
    OmniRigCommand command = make_command("00", true);
    // Forty BCD bytes make 80 digits, more than a text holds. The first 63 are kept, with the last
    // place left for the terminator.
    command.value_fields[0] = {0, 40, vfBcdBU, 1, 0, pmPitch};
    EXPECT_TRUE(handle(command, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"));
    EXPECT_EQ(std::strlen(omnirig_value_texts[pmPitch]), size_t(kOmniRigTextSize - 1));
    EXPECT_EQ(QByteArray(omnirig_value_texts[pmPitch]), QByteArray("1234567890").repeated(7).left(63));
}

TEST_F(ReplyDecoding, ValidationWildcards)
{
    OmniRigCommand binary = make_command("FE", true);
    // In a binary pattern a zero byte matches anything, so FE 00 FD accepts FE 42 FD.
    const QByteArray pattern = rig_bytes("FE00FD");
    binary.validate_length = 3;
    std::memcpy(binary.validate, pattern.constData(), 3);
    binary.value_fields[0] = {1, 1, vfBcdBU, 1, 0, pmFreq};
    EXPECT_TRUE(handle(binary, "FE42FD"));
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "42");
    // The last byte differs from the pattern, so the reply is turned down before any value is
    // decoded and the text keeps the earlier 42.
    EXPECT_FALSE(handle(binary, "FE43FE"));
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "42");

    OmniRigCommand ascii = make_command("(ID;)", false);
    ascii.validate_length = 4;
    // In a text pattern the dot is the wildcard: "I..;" takes "IDx;", while "XDx;" fails on its
    // first letter.
    std::memcpy(ascii.validate, "I..;", 4);
    EXPECT_TRUE(handle(ascii, "(IDx;)"));
    EXPECT_FALSE(handle(ascii, "(XDx;)"));
}

TEST_F(ReplyDecoding, Flags)
{
    OmniRigCommand binary = make_command("00", true);
    // A flag is on when the masked reply equals its bits. The first reply byte 81 under mask 80
    // gives 80, which matches pmTx and not the 00 of pmRx. For pmCW_U the mask skips the first
    // byte and compares the second with 02.
    binary.flag_fields[0] = {1, {0x80}, 1, {0x80}, pmTx};
    binary.flag_fields[1] = {1, {0x80}, 1, {0x00}, pmRx};
    binary.flag_fields[2] = {2, {0x00, 0xFF}, 2, {0x00, 0x02}, pmCW_U};
    binary.flag_fields[3] = {3, {0xFF, 0xFF, 0xFF}, 3, {1, 2, 3}, pmAM};  // longer than the reply
    // Set beforehand so that the test can tell a flag left alone from one decoded as false.
    omnirig_flag_states[pmAM] = true;
    EXPECT_TRUE(handle(binary, "8102"));
    EXPECT_TRUE(omnirig_flag_states[pmTx]);
    EXPECT_FALSE(omnirig_flag_states[pmRx]);
    EXPECT_TRUE(omnirig_flag_states[pmCW_U]);
    EXPECT_TRUE(omnirig_flag_states[pmAM]);  // untouched

    OmniRigCommand ascii = make_command("(IF;)", false);
    // In text flags a dot stands for a place that is not compared, so only the third character
    // decides: the 1 in "IF1;" turns pmSplitOn on and pmSplitOff off.
    ascii.flag_fields[0] = {4, {'.', '.', '1', '.'}, 4, {'.', '.', '1', '.'}, pmSplitOn};
    ascii.flag_fields[1] = {4, {'.', '.', '0', '.'}, 4, {'.', '.', '0', '.'}, pmSplitOff};
    EXPECT_TRUE(handle(ascii, "(IF1;)"));
    EXPECT_TRUE(omnirig_flag_states[pmSplitOn]);
    EXPECT_FALSE(omnirig_flag_states[pmSplitOff]);
}
