#include "core/settings_file.h"

#include "core/band_memory_check.h"
#include "core/decoder_speed_check.h"
#include "core/file_save.h"
#include "core/ini_bytes.h"
#include "core/serial_maps.h"
#include "core/settings_damage.h"
#include "core/settings_keys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace {

// A lock file is made, then its owner's words written into it: one without
// them for longer than this was cut.
constexpr qint64 kSettingsLockMakingMs = 1000;

QString settings_path(const char *file_name) { return settings_folder() + QString::fromUtf8(file_name); }

// Stores the value into the key's field with the key's conversion.
void store_value(const SettingsKey &k, const QVariant &value)
{
    switch (k.kind) {
    case KeyKind::Int: *static_cast<int *>(k.field) = value.toInt(); break;
    case KeyKind::RealToInt: *static_cast<int *>(k.field) = static_cast<int>(std::trunc(value.toDouble())); break;
    case KeyKind::Real: *static_cast<double *>(k.field) = value.toDouble(); break;
    case KeyKind::Bool: *static_cast<bool *>(k.field) = value.toBool(); break;
    case KeyKind::Text:
        settings_copy_text(static_cast<char *>(k.field), k.size, settings_value_text(value).toUtf8());
        break;
    case KeyKind::Baud: *static_cast<int *>(k.field) = serial_baud_index(value); break;
    case KeyKind::DataBits: *static_cast<int *>(k.field) = serial_data_bits_index(value); break;
    case KeyKind::StopBits: *static_cast<int *>(k.field) = serial_stop_bits_index(value); break;
    case KeyKind::Parity: *static_cast<int *>(k.field) = serial_parity_index(value); break;
    case KeyKind::Flow: *static_cast<int *>(k.field) = serial_flow_index(value); break;
    }
}

// The default as the operator's note and the log show it.
QString fallback_text(const SettingsKey &k)
{
    if (k.kind == KeyKind::Int || k.kind == KeyKind::Real)
        return settings_number_text(k.kind == KeyKind::Int ? k.fallback.toInt() : k.fallback.toDouble());
    if (k.kind == KeyKind::RealToInt)
        return QString::number(static_cast<int>(std::trunc(k.fallback.toDouble())));
    return k.fallback.toString();
}

// One value the load replaced, for the operator.
QString replaced_note(const SettingsKey &k, const QString &value, const QString &why, const QString &allowed,
                      const QString &used)
{
    return QStringLiteral("[%1] %2=%3 %4 (it takes %5); using %6").arg(k.group, k.key, value, why, allowed, used);
}

// False when the value is not one the key takes: the default was stored
// instead, logged, and `replaced` (when given) says so for the operator.
bool load_key(const SettingsKey &k, const QVariant &value, QStringList *replaced = nullptr)
{
    if (settings_value_allowed(k, value)) {
        store_value(k, value);
        return true;
    }
    store_value(k, k.fallback);
    const QString text = settings_quoted(settings_value_text(value), kQuotedValueCharacters);
    qDebug("settings_load: %s/%s value %s is unusable, using %s instead", qUtf8Printable(k.group),
           qUtf8Printable(k.key), qUtf8Printable(text), qUtf8Printable(fallback_text(k)));
    if (replaced)
        *replaced << replaced_note(k, text, QStringLiteral("is not usable"), settings_allowed_text(k), fallback_text(k));
    return false;
}

QVariant saved_value(const SettingsKey &k)
{
    const auto as_int = [&k] { return *static_cast<const int *>(k.field); };
    switch (k.kind) {
    case KeyKind::Int:
    case KeyKind::RealToInt: return as_int();
    case KeyKind::Real: return *static_cast<const double *>(k.field);
    case KeyKind::Bool: return *static_cast<const bool *>(k.field);
    case KeyKind::Text: return QString::fromUtf8(static_cast<const char *>(k.field));
    case KeyKind::Baud: return serial_baud_text(as_int());
    case KeyKind::DataBits: return serial_data_bits_text(as_int());
    case KeyKind::StopBits: return serial_stop_bits_text(as_int());
    case KeyKind::Parity: return serial_parity_text(as_int());
    case KeyKind::Flow: return serial_flow_text(as_int());
    }
    return {};
}

// Sets a field back to its key's default and marks the key in `fell_back`.
void restore_default(const std::vector<SettingsKey> &keys, std::vector<bool> &fell_back, const void *field)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].field == field) {
            load_key(keys[i], keys[i].fallback);
            fell_back[i] = true;
            return;
        }
}

// Each rate is checked alone as it is read; together they must still give
// DSP and audio blocks the layers can hold. A block whose do not is logged
// and gets its default rates and size.
void check_block_rates(const std::vector<SettingsKey> &keys, std::vector<bool> &fell_back, QStringList &replaced,
                       const QString &name, int &num_samples, double &rate, double &dsp_rate, double &audio_rate)
{
    if (settings_block_rates_usable(num_samples, rate, dsp_rate, audio_rate))
        return;
    const QString what = QStringLiteral("[%1] %2 samples at %3 Hz, processed at %4 Hz and played at %5 Hz give no "
                                        "usable block; using the default rates and size")
                             .arg(name, QString::number(num_samples), settings_number_text(rate),
                                  settings_number_text(dsp_rate), settings_number_text(audio_rate));
    qDebug("settings_load: %s", qUtf8Printable(what));
    replaced << what;
    for (const void *field : {static_cast<const void *>(&num_samples), static_cast<const void *>(&rate),
                              static_cast<const void *>(&dsp_rate), static_cast<const void *>(&audio_rate)})
        restore_default(keys, fell_back, field);
}

// A sample rate the radio does not stream at would be taken as if it did:
// the radio runs at a rate of its own and every tone comes out shifted. Such
// a rate gets its key's default, or the radio's first rate when the radio
// cannot use that either.
void check_device_rates(const std::vector<SettingsKey> &keys, const SdrSettings &settings,
                        const DeviceRates &device_rates, std::vector<bool> &fell_back, QStringList &replaced)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingsKey &k = keys[i];
        if (k.rates == KeyRates::None)
            continue;
        const std::vector<double> rates = device_rates(settings, k.rates);
        double &rate = *static_cast<double *>(k.field);
        const auto usable = [&rates](double r) { return std::find(rates.begin(), rates.end(), r) != rates.end(); };
        if (rates.empty() || usable(rate))
            continue;
        const double used = usable(k.fallback.toDouble()) ? k.fallback.toDouble() : rates.front();
        const QString what = replaced_note(k, settings_number_text(rate), QStringLiteral("is not a rate this radio can use"),
                                           settings_allowed_text(rates), settings_number_text(used));
        qDebug("settings_load: %s", qUtf8Printable(what));
        replaced << what;
        rate = used;
        fell_back[i] = true;
    }
}

// What the operator is told of the values the load replaced: the first
// `shown`, then how many more.
QString replaced_values_note(const char *file_name, const QStringList &replaced, int shown)
{
    if (replaced.isEmpty())
        return {};
    QString note = QString::fromUtf8(file_name) + QStringLiteral(": ") +
                   replaced.mid(0, shown).join(QStringLiteral(". ")) + QLatin1Char('.');
    if (replaced.size() > shown)
        note += QStringLiteral(" And %1 more (see the log).").arg(replaced.size() - shown);
    return note;
}

// The current band memory tunes both receivers and both transmitters and
// gives the front panel its mode and filter.
void apply_current_band(SdrSettings &s)
{
    if (s.BandSelect < 0 || s.BandSelect >= kNumBands)
        return;
    const BandSettings &band = s.Band[s.BandSelect];
    for (RxSettings &rx : s.Rx) {
        rx.RxFrequency = band.RxFrequency;
        rx.RxGain = band.RxGain;
        rx.RxMode = band.RxMode;
        rx.RxAntenna = band.RxAntenna;
    }
    for (TxSettings &tx : s.Tx) {
        tx.TxFrequency = band.TxFrequency;
        tx.TxGain = band.TxGain;
        tx.TxMode = band.TxMode;
        tx.TxAntenna = band.TxAntenna;
    }
    s.FilterSelect = band.RxFilter;
    s.ModeSelect = band.RxMode;
}

// True when no settings writer can be holding the lock file: it names this
// very process (which saves on one thread only, and not now), or it lacks its
// owner's words and is no longer being made (a kill or a full disk cut it).
// The store itself takes such a file only once it is 30 s old, so every
// save would wait out its bound.
bool lock_left_behind(QLockFile &lock, const QString &lock_path)
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program)) {
        const QFileInfo info(lock_path);
        return info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) > kSettingsLockMakingMs;
    }
    return pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName();
}

// The store's lock file keeps a settings writer elsewhere (another program
// through the store) from writing at the same time. One left behind is
// taken at once; one still held after a bounded wait (a lock another host
// left cannot be checked from here) is taken too, so the save goes ahead.
// Where no lock file can be made, the save goes ahead without one.
void take_store_lock(QLockFile &lock, const QString &file)
{
    const QString lock_path = file + QStringLiteral(".lock");
    if (lock_left_behind(lock, lock_path)) {
        qWarning("settings_save: %s was left behind by a writer that has gone; taking it", qUtf8Printable(lock_path));
        lock.removeStaleLockFile();
    }
    if (lock.tryLock(kSettingsLockWaitMs) || lock.error() != QLockFile::LockFailedError)
        return;
    qint64 pid = 0;
    QString host;
    QString program;
    lock.getLockInfo(&pid, &host, &program);
    qWarning("settings_save: %s.lock (process %lld, \"%s\" on host \"%s\") is still held after %d ms; "
             "taking it",
             qUtf8Printable(file), static_cast<long long>(pid), qUtf8Printable(program), qUtf8Printable(host),
             kSettingsLockWaitMs);
    lock.removeStaleLockFile();
    lock.tryLock(0);
}

QString damage_note(const QString &path, const SettingsFileCheck &check, const QString &reason,
                    const QString &fell_back, const QString &copy_failure)
{
    return settings_damage_note(QStringLiteral("The settings file"), path, reason, fell_back, copy_failure,
                                QStringLiteral("the program"), check.unreadable.isEmpty());
}

// The store reads the last value of a key given more than once in its group;
// the operator is told which line that is, once for each key.
QStringList repeated_keys(const SettingsFileCheck &check)
{
    // In the order the keys first repeat; looked up by key, as a file of
    // thousands of repeated keys would otherwise hold up the start.
    std::vector<const SettingsFileFlaw *> last;
    std::map<std::pair<QString, QString>, size_t> slot;
    for (const SettingsFileFlaw &r : check.repeats) {
        const auto [it, fresh] = slot.try_emplace({r.group, r.key}, last.size());
        if (fresh)
            last.push_back(&r);
        else
            last[it->second] = &r;
    }
    QStringList told;
    for (const SettingsFileFlaw *r : last) {
        told << QStringLiteral("[%1] %2 is there more than once; the last one (line %3) is read")
                    .arg(settings_quoted(r->group), settings_quoted(r->key), QString::number(r->line));
        qDebug("settings_load: %s", qUtf8Printable(told.back()));
    }
    return told;
}

// The bytes of the settings file: the file's intact lines (a damaged file's
// bytes stay only in the copy the load kept, and other programs' groups
// stay) with every key set from the records.
QByteArray settings_bytes(const SettingsFileCheck &check, const SdrSettings &settings, QString &why)
{
    return ini_bytes(settings_intact_bytes(check.bytes, check.flaws), [&settings](QSettings &store) {
        // The table is shared with the load; saving only reads through it.
        for (const SettingsKey &k : settings_keys(const_cast<SdrSettings &>(settings))) {
            store.beginGroup(k.group);
            store.setValue(k.key, saved_value(k));
            store.endGroup();
        }
    }, why);
}

// What the operator is told of a save that did not happen.
QString not_saved_text(const QString &path, bool existed, const QString &why)
{
    QString text = QStringLiteral("settings not saved: %1").arg(why);
    if (existed)
        text += QStringLiteral("; %1 kept as it was").arg(QFileInfo(path).fileName());
    return text;
}

}  // namespace

int settings_load(const char *file_name, SdrSettings &settings, QString *note, const DeviceRates &device_rates,
                  const DeviceRange &device_range)
{
    const QString path = settings_path(file_name);
    const SettingsFileCheck check = settings_file_check(path);
    QTemporaryFile intact;
    QSettings store(settings_store_source(path, check, intact), QSettings::IniFormat);
    settings_clear(settings);
    const std::vector<SettingsKey> keys = settings_keys(settings);
    std::vector<bool> fell_back(keys.size(), false);
    QStringList replaced = repeated_keys(check);
    bool any_key_present = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingsKey &k = keys[i];
        store.beginGroup(k.group);
        const bool present = store.contains(k.key);
        any_key_present |= present;
        const bool broken = check.broken(k);
        // A damaged line is told as damage; only a value read whole is named.
        const bool usable = broken ? load_key(k, k.fallback)
                                   : load_key(k, store.value(k.key, k.fallback), present ? &replaced : nullptr);
        fell_back[i] = !usable || !present || broken;
        store.endGroup();
    }
    if (device_rates)
        check_device_rates(keys, settings, device_rates, fell_back, replaced);
    replaced << band_memories_check(settings, keys, device_range ? device_range(settings) : kAnyFrequency, fell_back);
    if (const QString speeds = decoder_speeds_check(settings, keys, fell_back); !speeds.isEmpty())
        replaced << speeds;
    for (int r = 0; r < kNumReceivers; ++r) {
        RxSettings &rx = settings.Rx[r];
        check_block_rates(keys, fell_back, replaced, QStringLiteral("RX%1").arg(r + 1), rx.RxNumSamples,
                          rx.RxSampleRate, rx.RxDspRate, rx.RxAudioRate);
    }
    for (int t = 0; t < kNumTransmitters; ++t) {
        TxSettings &tx = settings.Tx[t];
        check_block_rates(keys, fell_back, replaced, QStringLiteral("TX%1").arg(t + 1), tx.TxNumSamples,
                          tx.TxSampleRate, tx.TxDspRate, tx.TxAudioRate);
    }
    for (int i = 0; i < kNumColors; ++i)
        settings.ColorTable[i] = QColor(static_cast<Qt::GlobalColor>(i));
    apply_current_band(settings);

    // A value the program cannot use is named, but does not make the file
    // damaged: the file reads whole, and the close writes the value used.
    QStringList told;
    const QString reason =
        settings_damage_reason(check, store, any_key_present, QStringLiteral("it holds none of the settings"));
    if (!reason.isEmpty()) {
        const QString copy_failure = settings_keep_damaged_copy(path, check);
        qWarning("settings_load: %s", qUtf8Printable(damage_note(path, check, reason, settings_fallback_names(keys, fell_back, INT_MAX),
                                                               copy_failure)));
        told << damage_note(path, check, reason, settings_fallback_names(keys, fell_back, kSettingsNoteNames), copy_failure);
    }
    told << replaced_values_note(file_name, replaced, kSettingsNoteNames);
    told.removeAll(QString());
    if (note)
        *note = told.join(QLatin1Char(' '));
    return 0;
}

int settings_save(const char *file_name, const SdrSettings &settings, QString *problem)
{
    const QString path = settings_path(file_name);
    // Held from the read to the write. Where none can be made (a read-only
    // folder, a full disk) the write says why it cannot be done either.
    QLockFile lock(path + QStringLiteral(".lock"));
    take_store_lock(lock, path);
    // A file that cannot be read is not written over: what it holds may be
    // what the operator wants back.
    const SettingsFileCheck check = settings_file_check(path);
    QString why;
    if (!check.unreadable.isEmpty()) {
        why = QStringLiteral("%1 cannot be read (%2)").arg(QFileInfo(path).fileName(), check.unreadable);
    } else {
        const QByteArray bytes = settings_bytes(check, settings, why);
        if (why.isEmpty())
            why = save_file(path, bytes);
    }
    if (why.isEmpty())
        return 0;
    const QString told = not_saved_text(path, check.exists, why);
    qWarning("settings_save: %s: %s", qUtf8Printable(QDir::toNativeSeparators(path)), qUtf8Printable(told));
    if (problem)
        *problem = told;
    return -1;
}

int split_names(const char *text, int length, char names[][kNameEntrySize], int max_names)
{
    int count = 0;
    int start = 0;
    for (int i = 0; count < max_names; ++i) {
        const bool end = i >= length || text[i] == '\0';
        if (end || text[i] == ',' || text[i] == '\n') {
            if (i > start)
                settings_copy_text(names[count++], kNameEntrySize, QByteArray(text + start, i - start));
            start = i + 1;
        }
        if (end)
            break;
    }
    return count;
}
