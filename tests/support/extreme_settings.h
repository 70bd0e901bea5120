// What an edited or damaged orvex.ini may hold in a key of a number or a
// switch, and a file that holds one such value in every such key. The test
// that includes this links the settings table (orvex_core).
#pragma once

#include "core/settings_keys.h"

#include <QByteArray>
#include <ostream>
#include <vector>

struct ExtremeSetting {
    const char *name;  // for the test's name
    QByteArray value;
};
inline void PrintTo(const ExtremeSetting &e, std::ostream *os) { *os << e.name; }

inline const std::vector<ExtremeSetting> &extreme_settings()
{
    static const std::vector<ExtremeSetting> values = {
        {"Text", "abc"},
        {"Cut", "5.4e+"},
        {"MinusOne", "-1"},
        {"Zero", "0"},
        {"IntMin", "-2147483648"},
        {"IntMax", "2147483647"},
        {"Huge", "1e300"},
        {"HugeNegative", "-99999999999999999999"},
    };
    return values;
}

// The rows of `keys` that hold a number or a switch: every kind but text.
inline std::vector<const SettingsKey *> settings_keys_of_values(const std::vector<SettingsKey> &keys)
{
    std::vector<const SettingsKey *> out;
    for (const SettingsKey &k : keys)
        if (k.kind != KeyKind::Text)
            out.push_back(&k);
    return out;
}

// An INI file with `value` in each of `keys`, grouped as the table groups them.
inline QByteArray settings_file_with(const std::vector<const SettingsKey *> &keys, const QByteArray &value)
{
    QByteArray bytes;
    QString group;
    for (const SettingsKey *k : keys) {
        if (k->group != group) {
            group = k->group;
            bytes += "[" + group.toUtf8() + "]\n";
        }
        bytes += k->key.toUtf8() + "=" + value + "\n";
    }
    return bytes;
}
