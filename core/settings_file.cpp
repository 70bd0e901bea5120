#include "core/settings_file.h"

#include "core/band_memory_check.h"
#include "core/serial_maps.h"
#include "core/settings_damage.h"
#include "core/settings_keys.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <sys/stat.h>

namespace {

QString settings_path(const char *file_name) { return settings_folder() + QString::fromUtf8(file_name); }

QSettings open_store(const char *file_name) { return QSettings(settings_path(file_name), QSettings::IniFormat); }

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
    const QString text = settings_quoted(settings_value_text(value));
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

// The store waits for its lock file without a bound, and a lock another host
// left (its process cannot be checked from here) only goes once it is 30 s
// old. A lock still there after a bounded wait is taken instead.
void clear_left_lock(const QString &file)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (lock.tryLock(kSettingsLockWaitMs)) {
        lock.unlock();  // the store takes it itself
        return;
    }
    if (lock.error() != QLockFile::LockFailedError)
        return;  // no lock file can be made there: the save says why
    qint64 pid = 0;
    QString host;
    QString program;
    lock.getLockInfo(&pid, &host, &program);
    qWarning("settings_save: %s.lock (process %lld, \"%s\" on host \"%s\") is still held after %d ms; "
             "taking it",
             qUtf8Printable(file), static_cast<long long>(pid), qUtf8Printable(program), qUtf8Printable(host),
             kSettingsLockWaitMs);
    lock.removeStaleLockFile();
}

// Why the file cannot be written, in the system's words.
QString write_failure(const QString &file)
{
    QFile probe(file);
    if (!probe.open(QIODevice::ReadWrite | QIODevice::Append))
        return probe.errorString();
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("its folder is read-only");
    return QStringLiteral("the write failed");
}

// What the operator is told of a save that did not happen.
QString not_saved_text(const QString &file, const QString &why)
{
    return QStringLiteral("The settings were not saved: %1 cannot be written (%2)")
        .arg(QDir::toNativeSeparators(file), why);
}

QString damage_note(const QString &path, const QString &reason, const QString &fell_back, const QString &copy_failure)
{
    return settings_damage_note(QStringLiteral("The settings file"), path, reason, fell_back, copy_failure,
                                QStringLiteral("the program"));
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

// A damaged file is rewritten from its intact lines before the store reads
// it to save: the store writes back whatever it read, and the damaged bytes
// stay only in the copy the load kept. Empty when done (or nothing to do),
// otherwise why not.
QString drop_damaged_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};  // nothing to keep from it; the save says why it cannot write
    const QByteArray bytes = file.readAll();
    file.close();
    const std::vector<SettingsFileFlaw> flaws = settings_file_flaws(bytes);
    if (flaws.empty())
        return {};
    const QByteArray intact = settings_intact_bytes(bytes, flaws);
    QSaveFile rewrite(path);
    if (rewrite.open(QIODevice::WriteOnly) && rewrite.write(intact) == intact.size() && rewrite.commit())
        return {};
    return rewrite.errorString();
}

// What identifies the file on disk: a write through the store replaces it.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    long long mtime_ns = 0;
    off_t size = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp file_stamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
}

// The store keeps only its first error: the format error of a damaged file,
// which it reads back before writing, hides whether the write then failed.
// A write replaces the file, so one that is still the same was not written.
bool store_written(QSettings::Status status, const FileStamp &before, const QString &path)
{
    if (status == QSettings::NoError)
        return true;
    return status == QSettings::FormatError && file_stamp(path) != before;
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
        qWarning("settings_load: %s", qUtf8Printable(damage_note(path, reason, settings_fallback_names(keys, fell_back, INT_MAX),
                                                               copy_failure)));
        told << damage_note(path, reason, settings_fallback_names(keys, fell_back, kSettingsNoteNames), copy_failure);
    }
    told << replaced_values_note(file_name, replaced, kSettingsNoteNames);
    told.removeAll(QString());
    if (note)
        *note = told.join(QLatin1Char(' '));
    return 0;
}

int settings_save(const char *file_name, const SdrSettings &settings, QString *problem)
{
    const QString dropped = drop_damaged_lines(settings_path(file_name));
    if (!dropped.isEmpty()) {
        qWarning("settings_save: the damaged %s cannot be rewritten from its intact lines (%s); not saved",
                 qUtf8Printable(settings_path(file_name)), qUtf8Printable(dropped));
        if (problem)
            *problem = not_saved_text(settings_path(file_name), dropped);
        return -1;
    }
    QSettings store = open_store(file_name);
    // The table is shared with the load; saving only reads through it.
    for (const SettingsKey &k : settings_keys(const_cast<SdrSettings &>(settings))) {
        store.beginGroup(k.group);
        store.setValue(k.key, saved_value(k));
        store.endGroup();
    }
    clear_left_lock(store.fileName());
    const FileStamp before = file_stamp(store.fileName());
    store.sync();
    if (store_written(store.status(), before, store.fileName()))
        return 0;
    qDebug("settings_save: cannot write %s, status=%d", qUtf8Printable(store.fileName()),
           static_cast<int>(store.status()));
    if (problem)
        *problem = not_saved_text(store.fileName(), write_failure(store.fileName()));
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
