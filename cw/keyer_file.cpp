/*
 * Loads and stores the CW keyboard's macros and station data as an INI file with the groups KEYER
 * and CONFIG. Reading starts from the defaults, replaces them with what the intact lines hold,
 * cuts each text to its limit and reports damage beside the data, so the caller gets a usable set
 * either way. Writing builds the whole file in memory before handing it to the save step, and the
 * first failure stops the steps after it. Both directions share the key names and the station
 * table.
 */
#include "cw/keyer_file.h"

#include "core/file_save.h"
#include "core/ini_bytes.h"
#include "core/settings_damage.h"
#include "core/settings_keys.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

// Row i belongs to station[i] in reading and writing alike, so a new order here would put stored
// texts into other fields, and a renamed key would no longer find its old value.
const KeyerStationKey keyer_station_keys[kKeyerStationCount] = {
    {"Call", 20},     {"Grid", 20}, {"Name", 80}, {"Location", 80},
    {"Rig", 80},      {"Weather", 80}, {"Info", 80}, {"Antenna", 80},
};

namespace {

QString macro_key(int i)
{
    return QStringLiteral("F%1").arg(i + 1);
}

// At most `limit` characters, never half of a surrogate pair.
QString cut(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // Sizes count UTF-16 units. If unit 20 of a text limited to 20 is a high surrogate, its other
    // half falls outside the limit, so only 19 units are kept.
    qsizetype n = limit;
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

// A text typed into the file by hand with a bare comma reads as a list.
QString text_of(const QVariant &value)
{
    // QSettings splits an unquoted CQ,TEST into two strings; joining them gives CQ, TEST, where
    // toString on a list would give an empty text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

KeyerFileData keyer_file_defaults()
{
    KeyerFileData data;
    data.macros[0] = QStringLiteral("CQ CQ CQ DE %CALL %CALL %CALL CQ CQ CQ DE %CALL %CALL %CALL");
    data.macros[1] = QStringLiteral("%DX %DX %DX DE %CALL %CALL %CALL");
    data.macros[2] = QStringLiteral("UR RST %RST %RST %RST");
    data.macros[3] = QStringLiteral("NAME IS %NAME %NAME");
    data.macros[4] = QStringLiteral("QTH IS %QTH");
    return data;
}

namespace {

// The file's keys in the settings table's form, so that what fell back is
// named as it is for the main settings file.
std::vector<SettingsKey> keyer_keys()
{
    // Macros come first and the station keys after them; keyer_file_read finds its rows by that
    // order.
    std::vector<SettingsKey> keys;
    const auto add = [&keys](const QString &group, const QString &key) {
        SettingsKey &row = keys.emplace_back();
        row.group = group;
        row.key = key;
        row.kind = KeyKind::Text;
    };
    for (int i = 0; i < kKeyerMacroCount; ++i)
        add(QStringLiteral("KEYER"), macro_key(i));
    for (const KeyerStationKey &k : keyer_station_keys)
        add(QStringLiteral("CONFIG"), QLatin1String(k.key));
    return keys;
}

QString keyer_damage_note(const QString &path, const SettingsFileCheck &check, const QString &reason,
                          const QString &fell_back)
{
    // The copy is attempted before the note is put together, because the note also tells of a
    // failure to make it.
    const QString copy_failure = settings_keep_damaged_copy(path, check);
    return settings_damage_note(QStringLiteral("The CW keyboard's file"), path, reason, fell_back, copy_failure,
                                QStringLiteral("the keyboard"), check.unreadable.isEmpty());
}

}  // namespace

KeyerFileData keyer_file_read(const QString &path, QString *damage)
{
    const SettingsFileCheck check = settings_file_check(path);
    // Only the intact lines: an unclosed quote would swallow the macros after
    // it, and a damaged line's key keeps its default.
    QTemporaryFile intact;
    // The temporary file is declared before the settings object and so outlives it; a
    // QTemporaryFile removes its file when destroyed.
    QSettings file(settings_store_source(path, check, intact), QSettings::IniFormat);
    KeyerFileData data = keyer_file_defaults();
    const std::vector<SettingsKey> keys = keyer_keys();
    std::vector<bool> fell_back;
    // Each call adds one flag to fell_back, so calls must follow the order of keys for the flags
    // to name the right rows. A key that is present but empty counts as found and gives an empty
    // text, not the default.
    const auto read = [&](const SettingsKey &k, const QString &fallback, int limit) {
        file.beginGroup(k.group);
        fell_back.push_back(!file.contains(k.key));
        const QString text = cut(text_of(file.value(k.key, fallback)), limit);
        file.endGroup();
        return text;
    };
    for (int i = 0; i < kKeyerMacroCount; ++i)
        data.macros[i] = read(keys[i], data.macros[i], kKeyerMacroLimit);
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = read(keys[kKeyerMacroCount + i], data.station[i], keyer_station_keys[i].limit);
    // One key found is enough: the flags hold false for each key the file had.
    const bool any_key_present = std::find(fell_back.begin(), fell_back.end(), false) != fell_back.end();
    const QString reason = settings_damage_reason(check, file, any_key_present,
                                                  QStringLiteral("it holds none of the macros or station data"));
    if (!reason.isEmpty()) {
        const QString note = keyer_damage_note(path, check, reason, settings_fallback_names(keys, fell_back, kSettingsNoteNames));
        qWarning("keyer_file_read: %s", qUtf8Printable(note));
        // Set only when there is something to report; otherwise the caller's string keeps what it
        // held.
        if (damage)
            *damage = note;
    }
    return data;
}

bool keyer_file_write(const QString &path, const KeyerFileData &data, QString *problem)
{
    // An earlier version's interrupted write left its temporary file under
    // this name; it goes, so that it is never taken for the file.
    const QString left_over = path + QStringLiteral(".new");
    QString why;
    // From here on a non-empty why means failure, and each later step runs only while it is empty.
    if (QFile::exists(left_over) && !QFile::remove(left_over))
        why = QStringLiteral("%1 is in the way and cannot be removed").arg(QFileInfo(left_over).fileName());
    if (why.isEmpty()) {
        const QByteArray bytes = ini_bytes({}, [&data](QSettings &file) {
            file.beginGroup(QStringLiteral("KEYER"));
            for (int i = 0; i < kKeyerMacroCount; ++i)
                file.setValue(macro_key(i), data.macros[i]);
            file.endGroup();
            file.beginGroup(QStringLiteral("CONFIG"));
            for (int i = 0; i < kKeyerStationCount; ++i)
                file.setValue(QLatin1String(keyer_station_keys[i].key), data.station[i]);
            file.endGroup();
        }, why);
        // If building the bytes failed, save_file is not called, so incomplete contents never
        // reach the path.
        if (why.isEmpty())
            why = save_file(path, bytes);
    }
    if (why.isEmpty())
        return true;
    QString told = QStringLiteral("%1 not written: %2").arg(QFileInfo(path).fileName(), why);
    // On a first write there is no file yet that could have been kept, so the addition is left
    // off.
    if (QFile::exists(path))
        told += QStringLiteral("; kept as it was");
    qWarning("keyer_file_write: %s: %s", qUtf8Printable(path), qUtf8Printable(told));
    if (problem)
        *problem = told;
    return false;
}
