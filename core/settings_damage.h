// What a settings file holds that the INI store never writes. The store reads
// past most such faults without a word (an unclosed quote swallows the lines
// after it, a run of binary bytes becomes keys of its own), or reports a
// format error without saying where; these checks name the line.
#pragma once

#include "core/settings_keys.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct SettingsFileFlaw {
    int line = 0;   // counted from 1
    QString what;   // in words, e.g. "a quote is not closed"
    QString group;  // the group the line is in, empty before the first header
    QString key;    // the line's key, when it has one
};

// The flaws of a settings file's bytes, in line order; none for a file the
// store wrote, whatever its values hold. A byte-order mark in front is none
// either (a Windows editor saves UTF-8 text with one), and adds no line.
std::vector<SettingsFileFlaw> settings_file_flaws(const QByteArray &bytes);

// `bytes` without the UTF-8 byte-order mark (EF BB BF) they start with, if any.
QByteArray settings_without_byte_order_mark(const QByteArray &bytes);

// Names the keys marked in `fell_back` (one flag per key of `keys`) for the
// operator: a group whose every key is marked by the group ("[RX1]"), any
// other key by group and key ("RX1/RxAgcMode"), in the table's order. At most
// `shown` names, then how many more; "every setting" when all are marked.
QString settings_fallback_names(const std::vector<SettingsKey> &keys, const std::vector<bool> &fell_back,
                                int shown);
