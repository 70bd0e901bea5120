// What a settings file holds that the INI store never writes. The store reads
// past most such faults without a word (an unclosed quote swallows the lines
// after it, a run of binary bytes becomes keys of its own), or reports a
// format error without saying where; these checks name the line.
#pragma once

#include "core/settings_keys.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryFile>
#include <vector>

struct SettingsFileFlaw {
    int line = 0;   // counted from 1
    QString what;   // in words, e.g. "a quote is not closed"
    QString group;  // the group the line is in, empty before the first header
    QString key;    // the line's key, when it has one
};

// The longest line a settings file may hold, in bytes: no setting comes near
// it, and a longer value is damage, never handed on.
constexpr int kSettingsLineLimit = 4096;

// The flaws of a settings file's bytes, in line order; none for a file the
// store wrote, whatever its values hold. A byte-order mark in front is none
// either (a Windows editor saves UTF-8 text with one), and adds no line.
// A key given again in its group is no flaw: the store reads the last value,
// and `repeats` (when given) lists each later line. After damage in its group
// it is one (the value may be another group's), as is every key after a
// header that lost a bracket.
std::vector<SettingsFileFlaw> settings_file_flaws(const QByteArray &bytes,
                                                  std::vector<SettingsFileFlaw> *repeats = nullptr);

// A settings file as found, read past the store for the checks it does not
// make.
// The largest settings file read, in bytes: the program writes some 20 kB,
// and a file many times that is no settings file.
constexpr qint64 kSettingsFileLimit = 16 << 20;

struct SettingsFileCheck {
    bool exists = false;
    // Why its bytes could not be read, as the rest of a sentence on it: "is a
    // FIFO, not a file", "cannot be read: Permission denied". Only a plain
    // file is read, so a FIFO or device under its name holds nothing up.
    QString unreadable;
    QByteArray bytes;
    std::vector<SettingsFileFlaw> flaws;
    std::vector<SettingsFileFlaw> repeats;  // keys given again: the last value is read

    // A key on a damaged line holds whatever the damage left: it gets its default.
    bool broken(const SettingsKey &k) const;
};

SettingsFileCheck settings_file_check(const QString &path);

// Why the file counts as damaged; empty when it is intact or missing. A file
// that lacks keys but is otherwise sound (one written by hand, or by an
// older program) is not; one without any (`any_key_present` false) is, for
// the reason `none_present`. `store` reads the file as settings_store_source
// names it.
QString settings_damage_reason(const SettingsFileCheck &check, QSettings &store, bool any_key_present,
                               const QString &none_present);

// The file as the store may read it: without a byte-order mark and without
// the lines of `flaws` (found in these bytes), so no damaged byte is read,
// kept or written back.
QByteArray settings_intact_bytes(const QByteArray &bytes, const std::vector<SettingsFileFlaw> &flaws);

// What the store reads for the file checked at `path`: the file itself when
// the store can read it as it is, otherwise its intact bytes in `copy` (or,
// when no copy can be made, logged, the file itself). The store reads past a
// byte-order mark in front, but then reports a format error, which would call
// an intact file damaged; and it would read damaged bytes as values or keys
// of their own.
QString settings_store_source(const QString &path, const SettingsFileCheck &check, QTemporaryFile &copy);

// "line 3: a quote is not closed, and 2 more damaged lines"; empty for none.
QString settings_flaws_text(const std::vector<SettingsFileFlaw> &flaws);

// Keeps the file as found as path + ".damaged" before it is rewritten,
// replacing a copy an earlier damage left. Empty when kept, otherwise why not.
QString settings_keep_damaged_copy(const QString &path, const SettingsFileCheck &check);

// `bytes` without the UTF-8 byte-order mark (EF BB BF) they start with, if any.
QByteArray settings_without_byte_order_mark(const QByteArray &bytes);

// What the operator is told of a damaged file: "<the file> <path> is damaged
// (<reason>): <what> fell back to the defaults. A copy of it is kept as
// <name>.damaged; the file is rewritten when <closer> closes." An empty
// `copy_failure` means the copy was kept. A file that could not be read
// (`readable` false) is never written over, and the note says so instead.
QString settings_damage_note(const QString &the_file, const QString &path, const QString &reason,
                             const QString &fell_back, const QString &copy_failure, const QString &closer,
                             bool readable);

// How many keys a note on a settings file names before it counts the rest.
constexpr int kSettingsNoteNames = 8;

// Names the keys marked in `fell_back` (one flag per key of `keys`) for the
// operator: a group whose every key is marked by the group ("[RX1]"), any
// other key by group and key ("RX1/RxAgcMode"), in the table's order. At most
// `shown` names, then how many more; "every setting" when all are marked.
QString settings_fallback_names(const std::vector<SettingsKey> &keys, const std::vector<bool> &fell_back,
                                int shown);
