/*
 * Turns typed text into a number, or into an empty optional when it is refused.
 */
#include "dialogs/number_text.h"

std::optional<double> number_in_range(const QString &text, double minimum, double maximum)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Negated because comparisons with NaN are false, so NaN is refused too.
    if (!ok || !(value >= minimum && value <= maximum))
        return std::nullopt;
    return value;
}

std::optional<int> whole_number(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
