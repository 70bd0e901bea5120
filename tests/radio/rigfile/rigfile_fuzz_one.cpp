/*
 * Takes one rig-file text and one reply through parsing, decoding and encoding, and reports
 * whether the bounds held. Each section is loaded and its lengths and offsets are checked before
 * the decoder uses them; then the shared value texts are checked for a terminator. The frequency
 * is written last because it changes the command's bytes.
 */
#include "tests/radio/rigfile/rigfile_fuzz_one.h"

#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_codec.h"

#include <QSettings>
#include <QStringList>
#include <cstring>
#include <memory>

namespace {

bool within(int start, int length, int size)
{
    // Comparing the length with size - start avoids the sum start + length, which could overflow
    // for huge numbers in a damaged file. The test of start before it keeps the difference from
    // going negative.
    return start >= 0 && length >= 0 && start <= size && length <= size - start;
}

bool in_bounds(const OmniRigCommand &command)
{
    if (!within(0, command.command_length, kOmniRigFieldSize) || !within(0, command.validate_length, kOmniRigFieldSize))
        return false;
    // The parameter numbers are checked as well as the offsets, because they serve as indexes into
    // the value and flag tables.
    for (const OmniRigValue &value : command.value_fields)
        if (!within(value.start, value.length, kOmniRigFieldSize) || value.param < 0 || value.param >= kOmniRigParamCount)
            return false;
    for (const OmniRigFlag &flag : command.flag_fields)
        if (!within(0, flag.mask_length, kOmniRigFieldSize) || !within(0, flag.bits_length, kOmniRigFieldSize)
            || flag.param < 0 || flag.param >= kOmniRigParamCount)
            return false;
    return true;
}

} // namespace

bool rigfile_fuzz_one(const QByteArray &ini, const QByteArray &reply, FuzzInputFiles &files)
{
    const QString path = files.write(ini);
    // Without a file there is nothing to parse, so the input counts as passed and not as a
    // finding.
    if (path.isEmpty())
        return true;
    QSettings settings(path, QSettings::IniFormat);
    uint8_t buffer[kOmniRigReplySize] = {};
    const int count = int(std::min<qsizetype>(reply.size(), kOmniRigReplySize));
    std::memcpy(buffer, reply.constData(), count);
    // One command is loaded again for each section, so the checks also see whatever an earlier
    // section might leave in it.
    auto command = std::make_unique<OmniRigCommand>();
    for (const QString &group : settings.childGroups()) {
        settings.beginGroup(group);
        LoadOmniRigParams(settings, *command, group);
        settings.endGroup();
        if (!in_bounds(*command))
            return false;
        omnirig_handle_reply(*command, buffer, count);
        for (const char *text : omnirig_value_texts)
            if (strnlen(text, kOmniRigTextSize) >= size_t(kOmniRigTextSize))
                return false;
        // The status is ignored, since many sections have no frequency field. What counts is that
        // the write stays inside the command.
        omnirig_encode_frequency(*command, 1420000);
    }
    return true;
}
