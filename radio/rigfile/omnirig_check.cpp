/*
 * Holds the loaded pmFreq command to the conditions omnirig_encode_frequency writes under, then to
 * the width of its field, and returns the first failure as a phrase for a message. The order
 * matters: the digit count at the end relies on a format that has already passed.
 */
#include "radio/rigfile/omnirig_check.h"

#include "radio/rigfile/omnirig.h"

namespace {

int decimal_digits(int value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

}  // namespace

QString omnirig_tuning_problem(int highest)
{
    const OmniRigCommand &command = omnirig_set_commands[pmFreq];
    const OmniRigValue &value = command.value_fields[0];
    if (command.command_length <= 0)
        return QStringLiteral("it has no usable [pmFreq] command to tune the rig with");
    if (value.length <= 0)
        return QStringLiteral("its [pmFreq] Value has no field to write the frequency into");
    if (value.format != vfText && value.format != vfBcdBU && value.format != vfBcdLU)
        return QStringLiteral("its [pmFreq] Value format %1 cannot be written")
            .arg(QLatin1String(omnirig_format_names[value.format]));
    if (value.start + value.length > command.command_length)
        return QStringLiteral("its [pmFreq] Value (%1 bytes from %2) lies beyond its %3-byte command")
            .arg(value.length)
            .arg(value.start)
            .arg(command.command_length);
    // Text holds one digit per byte, packed BCD two. For a highest of 5400000, seven digits, a
    // 4-byte BCD field holds 8 and passes; a 3-byte one holds 6 and is refused.
    const int digits = value.format == vfText ? value.length : 2 * value.length;
    const int needed = decimal_digits(highest);
    if (digits < needed)
        return QStringLiteral("its [pmFreq] Value holds %1 digits, the radio's frequencies need %2")
            .arg(digits)
            .arg(needed);
    return {};
}
