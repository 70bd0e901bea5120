// Numbers typed into the DSP dialogs' fields: what a text says, if it is a
// number the field accepts.
#pragma once

#include <QString>

#include <optional>

// A decimal number (C locale, surrounding blanks allowed) within
// [minimum, maximum]; no value for anything else, not-a-number included.
std::optional<double> number_in_range(const QString &text, double minimum, double maximum);
// A whole decimal number (surrounding blanks allowed) that fits an int.
std::optional<int> whole_number(const QString &text);
