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
    const char *first_damaged_line;                // how it starts; null when no one line is
};

const std::vector<SettingsDamage> &settings_damages();

// The file as a Windows editor saves it: a UTF-8 byte-order mark in front,
// and every line ended with CR LF.
QByteArray with_byte_order_mark(const QByteArray &file);
QByteArray with_crlf_line_ends(const QByteArray &file);

// The number (from 1) of the first line of `file` that starts with `start`;
// 0 when none does.
int line_starting_with(const QByteArray &file, const QByteArray &start);

// The case's name in a test's output.
inline void PrintTo(const SettingsDamage &damage, std::ostream *out) { *out << damage.name; }
