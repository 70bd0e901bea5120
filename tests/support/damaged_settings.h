// The ways an orvex.ini is found damaged, each made from an intact file the
// program wrote, with a group or key that must then get its default.
#pragma once

#include <QByteArray>
#include <ostream>
#include <vector>

struct SettingsDamage {
    const char *name;                              // for the test's name
    QByteArray (*damage)(const QByteArray &intact);
    const char *fell_back;                         // named in the operator's note
};

const std::vector<SettingsDamage> &settings_damages();

// The case's name in a test's output.
inline void PrintTo(const SettingsDamage &damage, std::ostream *out) { *out << damage.name; }
