// The one table of the settings file's keys, shared by load and save: each
// row names its group, key, conversion, field, default and the values it
// takes (a range or a set).
#pragma once

#include "core/settings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

enum class KeyKind {
    Int,
    Real,
    Bool,
    Text,       // UTF-8 into a fixed field of `size` bytes
    RealToInt,  // read as a real, truncated toward zero, written as an int
    Baud,
    DataBits,
    StopBits,
    Parity,
    Flow,
};

// A value outside what its key takes is replaced by the key's default.
enum class KeyCheck {
    None,   // any finite number
    Range,  // lo..hi inclusive
    Mode,   // a RadioMode code with a button: 0..10 or 12
    Set,    // one of `set`, as the file writes them
};

// The sample-rate keys that must also be a rate of the radio's own list,
// which only the device layer knows.
enum class KeyRates {
    None,
    Receive,
    Transmit,
};

struct SettingsKey {
    QString group;
    QString key;
    KeyKind kind = KeyKind::Int;
    void *field = nullptr;
    QVariant fallback;  // the default handed to the store
    int size = 0;       // Text only
    KeyCheck check = KeyCheck::None;
    double lo = 0;
    double hi = 0;
    QStringList set;  // Set only
    KeyRates rates = KeyRates::None;
};

// Every key in load order, pointing into `settings` and the three globals.
std::vector<SettingsKey> settings_keys(SdrSettings &settings);

// The row of group/key in `keys`; nullptr when the table has none.
const SettingsKey *settings_key_row(const std::vector<SettingsKey> &keys, const QString &group, const QString &key);

// A value as the store hands it, in text: an unquoted value with commas
// comes back as a list.
QString settings_value_text(const QVariant &value);

// True when the key takes the value (as read from the file, or as its field
// holds it for the numeric kinds): a number of its kind and nothing else
// (an int for the int kinds), finite, and in its range or set; a bool is
// true or false (or 1 or 0, in any case). Texts take any value.
bool settings_value_allowed(const SettingsKey &k, const QVariant &value);

// What the key takes, in words for the operator: "0 to 100",
// "16, 24 or 32".
QString settings_allowed_text(const SettingsKey &k);
// The same for a list of numbers.
QString settings_allowed_text(const std::vector<double> &values);

// A text as the note and the log quote it: at most `shown` characters of
// it, then its length, "99999… (100000 characters)". A damaged line is quoted
// to kQuotedCharacters, a refused value to kQuotedValueCharacters.
constexpr int kQuotedCharacters = 40;
constexpr int kQuotedValueCharacters = 80;
QString settings_quoted(const QString &text, int shown = kQuotedCharacters);

// A number as the operator's note shows it: 192000, not 192000.0 or 1.92e+05.
QString settings_number_text(double value);
