/*
 * Checks a reply against its command's pattern, turns its fields into texts and flag states, and
 * writes a frequency into a command. omnirig_handle_reply tests the pattern first, then decodes
 * values, then flags, so a reply that fails the pattern changes neither result table. The results
 * land in the shared omnirig_value_texts and omnirig_flag_states. omnirig_encode_frequency goes
 * the other way and edits the command's own bytes in place, ready to be sent. The indexing relies
 * on the bounds the section parser enforced on starts and lengths.
 */
#include "radio/rigfile/omnirig_codec.h"

#include "radio/rigfile/omnirig_trace.h"

#include <QDebug>
#include <cstring>

namespace {

bool reply_matches(const OmniRigCommand &command, const uint8_t *reply)
{
    if (command.validate_length == 0)
        return true;
    omnirig_trace("Validate(%2d) :", command.validate_length);
    omnirig_trace_bytes(command.is_binary, command.validate, command.validate_length);
    omnirig_trace("\n");
    return omnirig_reply_fits(command, reply);
}

// Each byte as its two nibbles, "0"-"9" or "A"-"F".
QByteArray nibble_text(const uint8_t *bytes, int length)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), length).toHex().toUpper();
}

// Returns an empty text both for a field that ends beyond the bytes received and for a format not
// decoded here. For the bytes 12 34, vfBcdBU gives "1234" and vfBcdLU, least significant byte
// first, gives "3412".
QByteArray decode_value(const OmniRigValue &value, const uint8_t *reply, int count)
{
    const bool fits = value.start + value.length <= count;
    switch (value.format) {
    case vfText:
        return fits ? QByteArray(reinterpret_cast<const char *>(reply + value.start), value.length) : QByteArray();
    case vfBcdBU:
        return fits ? nibble_text(reply + value.start, value.length) : QByteArray();
    case vfBcdLU: {
        if (!fits)
            return {};
        QByteArray text = nibble_text(reply + value.start, value.length);
        SwapBytePairs(text);
        return text;
    }
    case vfBinL: omnirig_trace("Format: vfBinL\n"); return {};
    case vfBinB: omnirig_trace("Format: vfBinB\n"); return {};
    case vfBcdLS: omnirig_trace("Format: vfBcdLS\n"); return {};
    case vfBcdBS: omnirig_trace("Format: vfBcdBS\n"); return {};
    default: return {};
    }
}

void decode_values(const OmniRigCommand &command, const uint8_t *reply, int count)
{
    for (const OmniRigValue &value : command.value_fields) {
        if (value.format == vfNone)
            continue;
        // Cut to 63 characters so the NUL fits: a 32-byte BCD field gives 64 digits and loses its
        // last. An empty text is stored too, so a field that could not be decoded clears the old
        // value.
        const QByteArray text = decode_value(value, reply, count).left(kOmniRigTextSize - 1);
        if (value.param < 0 || value.param >= kOmniRigValueTextCount)
            continue;
        char *stored = omnirig_value_texts[value.param];
        std::memcpy(stored, text.constData(), text.size());
        stored[text.size()] = '\0';
        omnirig_trace("%s: ", omnirig_param_names[value.param]);
        omnirig_trace_text(reinterpret_cast<const uint8_t *>(text.constData()), int(text.size()));
        omnirig_trace("\n");
    }
}

// Binary: every reply byte under the mask equals the bits. ASCII: every
// place where the mask is not "." holds the bits' character.
bool flag_matches(const OmniRigCommand &command, const OmniRigFlag &flag, const uint8_t *reply)
{
    for (int i = 0; i < flag.bits_length && i < kOmniRigReplySize; ++i) {
        if (command.is_binary) {
            // With mask 0F and bits 05 a reply byte F5 matches. A bit set in the bits but clear in
            // the mask can never match.
            if ((reply[i] & flag.mask[i]) != flag.bits[i])
                return false;
        } else if (flag.mask[i] != '.' && reply[i] != flag.bits[i]) {
            return false;
        }
    }
    return true;
}

void trace_flag_line(const char *label, int length, bool binary, const uint8_t *bytes)
{
    omnirig_trace(label, length);
    omnirig_trace_bytes(binary, bytes, length);
    omnirig_trace("\n");
}

void test_flags(const OmniRigCommand &command, const uint8_t *reply, int count)
{
    for (int n = 0; n < kOmniRigMaxFlags; ++n) {
        const OmniRigFlag &flag = command.flag_fields[n];
        // A reply too short for the bits leaves the flag's last state as it was.
        if (flag.bits_length <= 0 || count < flag.bits_length)
            continue;
        omnirig_trace("\nFlag%d\n", n + 1);
        const bool binary = command.is_binary;
        trace_flag_line("Reply(%2d) : ", count, binary, reply);
        trace_flag_line("Mask(%2d)  : ", flag.mask_length, binary, flag.mask);
        trace_flag_line("Bits(%2d)  : ", flag.bits_length, binary, flag.bits);
        const bool state = flag_matches(command, flag, reply);
        if (flag.param >= 0 && flag.param < kOmniRigParamCount) {
            omnirig_flag_states[flag.param] = state;
            omnirig_trace("%s : %s\n", omnirig_param_names[flag.param], state ? "true" : "false");
        }
    }
}

// The lowest `width` decimal digits of the value, most significant first.
QByteArray decimal_digits(int value, int width)
{
    // Higher digits that do not fit are dropped: 1234 in width 3 gives "234", while 12 gives
    // "012". Zero and negative values give all zeros.
    QByteArray digits(width, '0');
    unsigned long long rest = value > 0 ? unsigned(value) : 0;
    for (int i = width - 1; i >= 0 && rest; --i, rest /= 10)
        digits[i] = char('0' + rest % 10);
    return digits;
}

void pack_bcd(const QByteArray &digits, uint8_t *out)
{
    for (int i = 0; i + 1 < digits.size(); i += 2)
        out[i / 2] = uint8_t((digits[i] - '0') << 4 | (digits[i + 1] - '0'));
}

} // namespace

bool omnirig_reply_fits(const OmniRigCommand &command, const uint8_t *reply)
{
    // The pattern byte that accepts anything: a binary pattern FE 00 FD passes FE 42 FD. Bytes
    // that never came are zero, so an ASCII pattern fails on them unless it has "." there.
    const uint8_t any = command.is_binary ? 0x00 : '.';
    for (int i = 0; i < command.validate_length; ++i) {
        const uint8_t pattern = command.validate[i];
        if (pattern != any && pattern != reply[i])
            return false;
    }
    return true;
}

bool omnirig_handle_reply(const OmniRigCommand &command, const uint8_t *reply, int count)
{
    if (!reply_matches(command, reply))
        return false;
    decode_values(command, reply, count);
    test_flags(command, reply, count);
    return true;
}

int omnirig_encode_frequency(OmniRigCommand &command, int frequency)
{
    const OmniRigValue &value = command.value_fields[0];
    if (command.command_length <= 0 || value.length <= 0)
        return 1;
    if (value.format != vfText && value.format != vfBcdBU && value.format != vfBcdLU)
        return -1;
    if (value.start + value.length > command.command_length) {
        qWarning("OmniRig pmFreq value (%d bytes from %d) lies beyond its %d-byte command",
                 value.length, value.start, command.command_length);
        return 1;
    }
    uint8_t *field = command.command + value.start;
    if (value.format == vfText) {
        std::memcpy(field, decimal_digits(frequency, value.length).constData(), value.length);
        return 0;
    }
    // Two digits to a byte. 707400 in a 4-byte field becomes "00707400", packed as 00 70 74 00;
    // for vfBcdLU the pairs are reversed first, giving 00 74 70 00.
    QByteArray digits = decimal_digits(frequency, 2 * value.length);
    if (value.format == vfBcdLU)
        SwapBytePairs(digits);
    pack_bcd(digits, field);
    return 0;
}

void SwapBytePairs(QByteArray &text)
{
    const int n = int(text.size());
    if (n / 2 < 2)
        return;
    // Whole pairs trade places from the ends inward, and each pair keeps its own order: "123456"
    // becomes "563412".
    for (int front = 0, back = n - 2; front < back; front += 2, back -= 2) {
        std::swap(text[front], text[back]);
        std::swap(text[front + 1], text[back + 1]);
    }
}
