// The one table of the settings file's keys, shared by load and save: each
// row names its group, key, conversion, field, default and valid range.
#pragma once

#include "core/settings.h"

#include <QString>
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

enum class KeyCheck {
    None,
    Range,  // lo..hi inclusive; otherwise the default is used
    Mode,   // a RadioMode code with a button: 0..10 or 12
};

struct SettingsKey {
    QString group;
    QString key;
    KeyKind kind;
    void *field;
    QVariant fallback;  // the default handed to the store
    int size = 0;       // Text only
    KeyCheck check = KeyCheck::None;
    double lo = 0;
    double hi = 0;
};

// Every key in load order, pointing into `settings` and the three globals.
std::vector<SettingsKey> settings_keys(SdrSettings &settings);
