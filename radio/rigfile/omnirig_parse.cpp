// Parsing one rig-file section into an OmniRigCommand. Every length and
// offset the file gives is checked against the fixed buffers here, so the
// rest of the engine can index them without further checks.
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_trace.h"

#include <QDebug>
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <cstring>
#include <memory>

// The order must follow OmniRigParam: lookup returns the position in this list as the parameter,
// and the loader uses it as the set table's index.
const char *const omnirig_param_names[kOmniRigParamCount] = {
    "pmFreq", "pmFreqA", "pmFreqB", "pmPitch", "pmRitOffset", "pmRit0", "pmVfoAA",
    "pmVfoAB", "pmVfoBA", "pmvfoBB", "pmVfoA", "pmVfoB", "pmVfoEqual", "pmVfoSwap",
    "pmSplitOn", "pmSplitOff", "pmRitOn", "pmRitOff", "pmXitOn", "pmXitOff", "pmRx",
    "pmTx", "pmCW_U", "pmCW_L", "pmSSB_U", "pmSSB_L", "pmDIG_U", "pmDIG_L", "pmAM", "pmFM",
};

const char *const omnirig_format_names[11] = {
    "vfNone", "vfText", "vfBinL", "vfBinB", "vfBcdLU", "vfBcdLS", "vfBcdBU", "vfBcdBS",
    "vfYaesu", "vfDPIcom", "vfTextUD",
};

namespace {

// A section's texts that do not fit; carries the reason for the log line.
struct BadSection {
    QString reason;
};

// Only upper-case letters count as digits; "fe" gives -1 and makes parse_hex refuse the text.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hex pairs with "." separators between them.
int parse_hex(const QByteArray &text, uint8_t *out, const char *key)
{
    int length = 0;
    for (int i = 0; i < text.size();) {
        // Dots are skipped between pairs, so "FE.FD" and "FEFD" both give FE FD. Inside a pair, as
        // in "F.E", the dot is no digit and the text is refused.
        if (text[i] == '.') {
            ++i;
            continue;
        }
        const int high = hex_digit(text[i]);
        const int low = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            throw BadSection{QStringLiteral("%1 is not hex pairs: %2").arg(key, text)};
        if (length == kOmniRigFieldSize)
            throw BadSection{QStringLiteral("%1 is longer than %2 bytes").arg(key).arg(kOmniRigFieldSize)};
        out[length++] = uint8_t(high << 4 | low);
        i += 2;
    }
    return length;
}

// The text between the first and the last character, its parentheses.
int parse_between(const QByteArray &text, uint8_t *out, const char *key)
{
    // "(FA;)" has five characters and gives three bytes. "()" gives length 0, which parse_command
    // refuses but Validate takes as no validation.
    const int length = int(text.size()) - 2;
    if (length < 0)
        throw BadSection{QStringLiteral("%1 is not a text in parentheses: %2").arg(key, text)};
    if (length > kOmniRigFieldSize)
        throw BadSection{QStringLiteral("%1 is longer than %2 bytes").arg(key).arg(kOmniRigFieldSize)};
    std::memcpy(out, text.constData() + 1, length);
    return length;
}

int parse_field(bool binary, const QByteArray &text, uint8_t *out, const char *key)
{
    return binary ? parse_hex(text, out, key) : parse_between(text, out, key);
}

// Matches case exactly, unlike the section and key names. Callers pass the field's present value
// as the fallback, so an unknown name leaves the field unchanged.
int lookup(const QString &name, const char *const *names, int count, int fallback)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return fallback;
}

// Keys of the current section, matched without regard to case.
class SectionKeys {
public:
    explicit SectionKeys(QSettings &settings) : settings_(settings)
    {
        // The keys are listed once, here, so the group must already be open. It must also stay
        // open while text() is in use, since that goes back to the settings for the value.
        for (const QString &key : settings.childKeys())
            keys_.insert(key.toLower(), key);
    }
    bool contains(const QString &key) const { return keys_.contains(key.toLower()); }
    QByteArray text(const QString &key) const
    {
        const auto found = keys_.constFind(key.toLower());
        if (found == keys_.constEnd())
            return {};
        const QVariant value = settings_.value(*found);
        // An unquoted "," makes the reader split the text into a list.
        if (value.userType() == QMetaType::QStringList)
            return value.toStringList().join(',').toLatin1();
        return value.toString().toLatin1();
    }

private:
    QSettings &settings_;
    QHash<QString, QString> keys_;
};

// Has to run first: it sets is_binary, by which the end byte, the validation and the flags are
// then read. A text that begins with "(" is ASCII, any other is hex. Without a Command text the
// length stays 0 and the section counts as having no command.
void parse_command(const SectionKeys &keys, OmniRigCommand &command)
{
    const QByteArray text = keys.text(QStringLiteral("Command"));
    if (text.isEmpty())
        return;
    command.validate_length = 0;
    command.reply_size = 0;
    command.has_end_byte = 0;
    command.is_binary = text[0] != '(';
    command.command_length = parse_field(command.is_binary, text, command.command, "Command");
    // Taken as no command, it would end the walk of INIT or STATUS unsaid.
    if (command.command_length <= 0)
        throw BadSection{QStringLiteral("Command has no bytes: %1").arg(text)};
    if (command.is_binary) {
        omnirig_trace("Command(HEX): Code=");
        omnirig_trace_hex(command.command, command.command_length);
        omnirig_trace("\n");
    } else {
        omnirig_trace("Command(ASCII): Code(%2d)=", command.command_length);
        omnirig_trace_text(command.command, command.command_length);
        omnirig_trace("\n");
    }
}

// A command may have a fixed reply length, an end byte, both or neither. A ReplyLength that is not
// a number reads as 0, which means no fixed length.
void parse_reply_shape(const SectionKeys &keys, OmniRigCommand &command)
{
    const QByteArray length = keys.text(QStringLiteral("ReplyLength"));
    command.reply_size = length.isEmpty() ? 0 : length.toInt();
    if (command.reply_size > 0)
        omnirig_trace("ReplyLength=%d\n", command.reply_size);

    const QByteArray end = keys.text(QStringLiteral("ReplyEnd"));
    if (!end.isEmpty()) {
        uint8_t bytes[kOmniRigFieldSize];
        if (command.is_binary) {
            if (parse_hex(end.left(2), bytes, "ReplyEnd") != 1)
                throw BadSection{QStringLiteral("ReplyEnd is not a hex byte: %1").arg(end)};
            command.end_byte = bytes[0];
            omnirig_trace("ReplyEnd=%02X\n", command.end_byte);
        } else {
            if (end.size() < 2)
                throw BadSection{QStringLiteral("ReplyEnd is not a character in parentheses: %1").arg(end)};
            command.end_byte = uint8_t(end[1]);
            omnirig_trace("ReplyEnd=%c\n", command.end_byte);
        }
        command.has_end_byte = 1;
    }

    const QByteArray validate = keys.text(QStringLiteral("Validate"));
    if (!validate.isEmpty()) {
        command.validate_length = parse_field(command.is_binary, validate, command.validate, "Validate");
        omnirig_trace("Validate(%2d)=", command.validate_length);
        omnirig_trace_bytes(command.is_binary, command.validate, command.validate_length);
        omnirig_trace("\n");
    }
}

// Reads start, length, format, mult and add, with an optional parameter name.
// "5|5|vfBcdLU|10|0|pmFreq" covers bytes 5 to 9 of the reply and goes to pmFreq. With fewer than
// five parts the entry stays zero, which is vfNone, and decoding passes over it.
void parse_value(const QByteArray &text, OmniRigValue &value)
{
    const QStringList parts = QString::fromLatin1(text).split(u'|', Qt::SkipEmptyParts);
    if (parts.size() < 5)
        return;
    value.start = parts[0].toInt();
    value.length = parts[1].toInt();
    // The start is bounded first, then the length is compared with the room left; adding the two
    // could overflow on huge numbers. A start of 60 with length 8 is refused, as 4 bytes are left.
    if (value.start < 0 || value.length < 0 || value.start > kOmniRigFieldSize
        || value.length > kOmniRigFieldSize - value.start)
        throw BadSection{QStringLiteral("Value reaches past %1 bytes: %2").arg(kOmniRigFieldSize).arg(text)};
    value.format = lookup(parts[2], omnirig_format_names, 11, value.format);
    value.mult = float(parts[3].toInt());
    value.add = float(parts[4].toInt());
    if (parts.size() == 6)
        value.param = lookup(parts[5], omnirig_param_names, kOmniRigParamCount, value.param);
}

void parse_values(const SectionKeys &keys, OmniRigCommand &command)
{
    if (keys.contains(QStringLiteral("Value")))
        parse_value(keys.text(QStringLiteral("Value")), command.value_fields[0]);
    // "Value" fills entry 0, the one omnirig_encode_frequency uses, and Value1 fills entry 1. The
    // first missing number ends the list, so Value3 is not read without Value2.
    for (int n = 1; n < kOmniRigMaxValues; ++n) {
        const QString key = QStringLiteral("Value%1").arg(n);
        if (!keys.contains(key))
            break;
        parse_value(keys.text(key), command.value_fields[n]);
    }
}

// Three parts are mask, bits and parameter; two are bits and parameter, with the mask made from
// the bits. Any other number leaves the flag with no bits, and test_flags passes over it.
void parse_flag(bool binary, const QByteArray &text, OmniRigFlag &flag)
{
    const QList<QByteArray> parts = [&] {
        QList<QByteArray> list;
        for (const QString &part : QString::fromLatin1(text).split(u'|', Qt::SkipEmptyParts))
            list.append(part.toLatin1());
        return list;
    }();
    if (parts.size() == 3) {
        flag.mask_length = parse_field(binary, parts[0], flag.mask, "Flag mask");
        flag.bits_length = parse_field(binary, parts[1], flag.bits, "Flag bits");
        flag.param = lookup(QString::fromLatin1(parts[2]), omnirig_param_names, kOmniRigParamCount, flag.param);
    } else if (parts.size() == 2) {
        flag.bits_length = parse_field(binary, parts[0], flag.bits, "Flag");
        flag.mask_length = flag.bits_length;
        // In binary a zero byte gets mask 00 and is not compared, any other gets FF and must match
        // whole: 00.1C gives the mask 00.FF. In ASCII the mask is the text itself, so its "."
        // places are not compared.
        for (int i = 0; i < flag.bits_length; ++i)
            flag.mask[i] = binary ? (flag.bits[i] ? 0xFF : 0x00) : flag.bits[i];
        flag.param = lookup(QString::fromLatin1(parts[1]), omnirig_param_names, kOmniRigParamCount, flag.param);
    }
}

void parse_flags(const SectionKeys &keys, OmniRigCommand &command)
{
    // Flag names count from 1 and table entries from 0, so Flag1 lands in entry 0; a gap in the
    // numbers ends the list.
    for (int n = 1; n <= kOmniRigMaxFlags; ++n) {
        const QString key = QStringLiteral("Flag%1").arg(n);
        if (!keys.contains(key))
            break;
        OmniRigFlag &flag = command.flag_fields[n - 1];
        parse_flag(command.is_binary, keys.text(key), flag);
        omnirig_trace("Flag%d\n", n);
        omnirig_trace("Mask(%2d)    =", flag.mask_length);
        omnirig_trace_bytes(command.is_binary, flag.mask, flag.mask_length);
        omnirig_trace("\nBits(%2d)    =", flag.bits_length);
        omnirig_trace_bytes(command.is_binary, flag.bits, flag.bits_length);
        omnirig_trace("\n");
    }
}

} // namespace

int LoadOmniRigParams(QSettings &settings, OmniRigCommand &command, const QString &section)
{
    omnirig_trace("\nLoadOmniRigParams [%s]\n", section.toLatin1().constData());
    const SectionKeys keys(settings);
    // The section is parsed into a fresh, zeroed command and copied over in one go at the end. A
    // text that does not fit throws BadSection, and the caller's command is then emptied, so no
    // half-parsed command can be issued. A section without keys succeeds and gives an empty
    // command.
    auto parsed = std::make_unique<OmniRigCommand>();
    try {
        parse_command(keys, *parsed);
        parse_reply_shape(keys, *parsed);
        parse_values(keys, *parsed);
        parse_flags(keys, *parsed);
    } catch (const BadSection &bad) {
        qWarning().noquote() << QStringLiteral("OmniRig section [%1] skipped: %2").arg(section, bad.reason);
        command = OmniRigCommand{};
        return -1;
    }
    command = *parsed;
    return 0;
}
