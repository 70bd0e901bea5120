#include "core/settings_file.h"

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
#include <sys/stat.h>

namespace {

// Reals beyond this are taken for corruption: no frequency, rate or gain of
// the program comes near it, and converting it to int would overflow.
constexpr double kLargestReal = 1e12;

QString settings_path(const char *file_name) { return settings_folder() + QString::fromUtf8(file_name); }

QSettings open_store(const char *file_name) { return QSettings(settings_path(file_name), QSettings::IniFormat); }

// An unquoted value with commas comes back from the store as a list.
QString value_text(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(',');
    return value.toString();
}

bool is_mode_code(double mode) { return (mode >= 0 && mode <= 10) || mode == 12; }

bool acceptable(const SettingsKey &k, double v)
{
    if (!std::isfinite(v) || std::fabs(v) > kLargestReal)
        return false;
    // Stored in an int: anything beyond one would not convert.
    if (k.kind == KeyKind::RealToInt && std::fabs(v) >= 2147483647.0)
        return false;
    switch (k.check) {
    case KeyCheck::None: return true;
    case KeyCheck::Range: return v >= k.lo && v <= k.hi;
    case KeyCheck::Mode: return is_mode_code(v);
    }
    return true;
}

// Reads one number; an unusable value is logged and the key's default used,
// and `usable` cleared.
double read_number(const SettingsKey &k, const QVariant &value, bool &usable)
{
    const double v = k.kind == KeyKind::Int ? value.toInt() : value.toDouble();
    if (acceptable(k, v))
        return v;
    usable = false;
    const double fallback = k.kind == KeyKind::Int ? k.fallback.toInt() : k.fallback.toDouble();
    qDebug("settings_load: %s/%s value %s is unusable, using %g instead", qUtf8Printable(k.group),
           qUtf8Printable(k.key), qUtf8Printable(value_text(value)), fallback);
    return fallback;
}

// False when the value was unusable and the default was taken instead.
bool load_key(const SettingsKey &k, const QVariant &value)
{
    bool usable = true;
    switch (k.kind) {
    case KeyKind::Int: *static_cast<int *>(k.field) = static_cast<int>(read_number(k, value, usable)); break;
    case KeyKind::RealToInt:
        *static_cast<int *>(k.field) = static_cast<int>(std::trunc(read_number(k, value, usable)));
        break;
    case KeyKind::Real: *static_cast<double *>(k.field) = read_number(k, value, usable); break;
    case KeyKind::Bool: *static_cast<bool *>(k.field) = value.toBool(); break;
    case KeyKind::Text:
        settings_copy_text(static_cast<char *>(k.field), k.size, value_text(value).toUtf8());
        break;
    case KeyKind::Baud: *static_cast<int *>(k.field) = serial_baud_index(value); break;
    case KeyKind::DataBits: *static_cast<int *>(k.field) = serial_data_bits_index(value); break;
    case KeyKind::StopBits: *static_cast<int *>(k.field) = serial_stop_bits_index(value); break;
    case KeyKind::Parity: *static_cast<int *>(k.field) = serial_parity_index(value); break;
    case KeyKind::Flow: *static_cast<int *>(k.field) = serial_flow_index(value); break;
    }
    return usable;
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
void check_block_rates(const std::vector<SettingsKey> &keys, std::vector<bool> &fell_back, const QString &name,
                       int &num_samples, double &rate, double &dsp_rate, double &audio_rate)
{
    if (settings_block_rates_usable(num_samples, rate, dsp_rate, audio_rate))
        return;
    qDebug("settings_load: [%s] %d samples at %g Hz, processed at %g Hz and played at %g Hz give no "
           "usable block; using the default rates and size",
           qUtf8Printable(name), num_samples, rate, dsp_rate, audio_rate);
    for (const void *field : {static_cast<const void *>(&num_samples), static_cast<const void *>(&rate),
                              static_cast<const void *>(&dsp_rate), static_cast<const void *>(&audio_rate)})
        restore_default(keys, fell_back, field);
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

// The settings file as found, read past the store for the checks it does
// not make.
struct FileCheck {
    bool exists = false;
    QString unreadable;  // why its bytes could not be read
    QByteArray bytes;
    std::vector<SettingsFileFlaw> flaws;

    // A key on a damaged line holds whatever the damage left: it gets its default.
    bool broken(const SettingsKey &k) const
    {
        return std::any_of(flaws.begin(), flaws.end(),
                           [&k](const SettingsFileFlaw &f) { return f.key == k.key && f.group == k.group; });
    }
};

FileCheck check_file(const QString &path)
{
    FileCheck check;
    QFile file(path);
    check.exists = file.exists();
    if (!check.exists)
        return check;
    if (!file.open(QIODevice::ReadOnly)) {
        check.unreadable = file.errorString();
        return check;
    }
    check.bytes = file.readAll();
    check.flaws = settings_file_flaws(check.bytes);
    return check;
}

// What the load's store reads. The store reads past a byte-order mark in
// front (a Windows editor saves UTF-8 text with one), but then reports a
// format error, which would call an intact file damaged; so it reads the
// bytes without the mark from a temporary copy. Without one (logged) it reads
// the file itself.
QString store_source(const QString &path, const FileCheck &check, QTemporaryFile &unmarked)
{
    const QByteArray bytes = settings_without_byte_order_mark(check.bytes);
    if (bytes.size() == check.bytes.size())
        return path;
    if (unmarked.open() && unmarked.write(bytes) == bytes.size() && unmarked.flush())
        return unmarked.fileName();
    qWarning("settings_load: %s starts with a byte-order mark and no copy without it can be made (%s); "
             "the file itself is read",
             qUtf8Printable(path), qUtf8Printable(unmarked.errorString()));
    return path;
}

// Why the file counts as damaged; empty when it is intact or missing. A file
// that lacks keys but is otherwise sound (one written by hand, or by an
// older program) is not: its missing keys quietly get their defaults.
QString damage_reason(const FileCheck &check, QSettings &store, bool any_key_present)
{
    if (!check.exists)
        return {};
    if (!check.unreadable.isEmpty())
        return QStringLiteral("it cannot be read: %1").arg(check.unreadable);
    if (!check.flaws.empty()) {
        const SettingsFileFlaw &first = check.flaws.front();
        QString reason = QStringLiteral("line %1: %2").arg(QString::number(first.line), first.what);
        if (check.flaws.size() > 1)
            reason += QStringLiteral(", and %1 more damaged lines").arg(check.flaws.size() - 1);
        return reason;
    }
    // Every group parsed, so that the status covers the whole file.
    [[maybe_unused]] const QStringList all = store.allKeys();
    if (store.status() == QSettings::FormatError)
        return QStringLiteral("the settings store cannot read all of it");
    if (!any_key_present)
        return QStringLiteral("it holds none of the settings");
    return {};
}

// Kept beside the file before the close rewrites it; a copy an earlier
// damage left gives way. Empty when kept, otherwise why not.
QString keep_damaged_copy(const QString &path, const FileCheck &check)
{
    if (!check.unreadable.isEmpty())
        return QStringLiteral("the file cannot be read");
    QSaveFile copy(path + QStringLiteral(".damaged"));
    if (copy.open(QIODevice::WriteOnly) && copy.write(check.bytes) == check.bytes.size() && copy.commit())
        return {};
    return copy.errorString();
}

QString damage_note(const QString &path, const QString &reason, const QString &fell_back, const QString &copy_failure)
{
    QString note = QStringLiteral("The settings file %1 is damaged (%2): ").arg(QDir::toNativeSeparators(path), reason);
    note += fell_back.isEmpty() ? QStringLiteral("every setting was read. ")
                                : fell_back + QStringLiteral(" fell back to the defaults. ");
    note += copy_failure.isEmpty()
                ? QStringLiteral("A copy of it is kept as %1.damaged; ").arg(QFileInfo(path).fileName())
                : QStringLiteral("No copy of it could be kept (%1); ").arg(copy_failure);
    return note + QStringLiteral("the file is rewritten when the program closes.");
}

// How many names of keys that fell back the operator's note shows.
constexpr int kNoteNames = 8;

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

int settings_load(const char *file_name, SdrSettings &settings, QString *damage)
{
    const QString path = settings_path(file_name);
    const FileCheck check = check_file(path);
    QTemporaryFile unmarked;
    QSettings store(store_source(path, check, unmarked), QSettings::IniFormat);
    settings_clear(settings);
    const std::vector<SettingsKey> keys = settings_keys(settings);
    std::vector<bool> fell_back(keys.size(), false);
    bool any_key_present = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        const SettingsKey &k = keys[i];
        store.beginGroup(k.group);
        const bool present = store.contains(k.key);
        any_key_present |= present;
        const bool broken = check.broken(k);
        fell_back[i] = !load_key(k, broken ? k.fallback : store.value(k.key, k.fallback)) || !present || broken;
        store.endGroup();
    }
    for (int r = 0; r < kNumReceivers; ++r) {
        RxSettings &rx = settings.Rx[r];
        check_block_rates(keys, fell_back, QStringLiteral("RX%1").arg(r + 1), rx.RxNumSamples, rx.RxSampleRate,
                          rx.RxDspRate, rx.RxAudioRate);
    }
    for (int t = 0; t < kNumTransmitters; ++t) {
        TxSettings &tx = settings.Tx[t];
        check_block_rates(keys, fell_back, QStringLiteral("TX%1").arg(t + 1), tx.TxNumSamples, tx.TxSampleRate,
                          tx.TxDspRate, tx.TxAudioRate);
    }
    for (int i = 0; i < kNumColors; ++i)
        settings.ColorTable[i] = QColor(static_cast<Qt::GlobalColor>(i));
    apply_current_band(settings);

    const QString reason = damage_reason(check, store, any_key_present);
    if (reason.isEmpty())
        return 0;
    const QString copy_failure = keep_damaged_copy(path, check);
    qWarning("settings_load: %s",
             qUtf8Printable(damage_note(path, reason, settings_fallback_names(keys, fell_back, INT_MAX), copy_failure)));
    if (damage)
        *damage = damage_note(path, reason, settings_fallback_names(keys, fell_back, kNoteNames), copy_failure);
    return 0;
}

int settings_save(const char *file_name, const SdrSettings &settings, QString *problem)
{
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
        *problem = QStringLiteral("The settings were not saved: %1 cannot be written (%2)")
                       .arg(QDir::toNativeSeparators(store.fileName()), write_failure(store.fileName()));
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
