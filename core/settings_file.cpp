#include "core/settings_file.h"

#include "core/serial_maps.h"
#include "core/settings_keys.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <cmath>

namespace {

// Reals beyond this are taken for corruption: no frequency, rate or gain of
// the program comes near it, and converting it to int would overflow.
constexpr double kLargestReal = 1e12;

QSettings open_store(const char *file_name)
{
    return QSettings(settings_folder() + QString::fromUtf8(file_name), QSettings::IniFormat);
}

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

// Reads one number; an unusable value is logged and the key's default used.
double read_number(const SettingsKey &k, const QVariant &value)
{
    const double v = k.kind == KeyKind::Int ? value.toInt() : value.toDouble();
    if (acceptable(k, v))
        return v;
    const double fallback = k.kind == KeyKind::Int ? k.fallback.toInt() : k.fallback.toDouble();
    qDebug("settings_load: %s/%s value %s is unusable, using %g instead", qUtf8Printable(k.group),
           qUtf8Printable(k.key), qUtf8Printable(value_text(value)), fallback);
    return fallback;
}

void load_key(const SettingsKey &k, const QVariant &value)
{
    switch (k.kind) {
    case KeyKind::Int: *static_cast<int *>(k.field) = static_cast<int>(read_number(k, value)); break;
    case KeyKind::RealToInt:
        *static_cast<int *>(k.field) = static_cast<int>(std::trunc(read_number(k, value)));
        break;
    case KeyKind::Real: *static_cast<double *>(k.field) = read_number(k, value); break;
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

// Sets a field back to its key's default.
void restore_default(const std::vector<SettingsKey> &keys, const void *field)
{
    for (const SettingsKey &k : keys)
        if (k.field == field) {
            load_key(k, k.fallback);
            return;
        }
}

// Each rate is checked alone as it is read; together they must still give
// DSP and audio blocks the layers can hold. A block whose do not is logged
// and gets its default rates and size.
void check_block_rates(const std::vector<SettingsKey> &keys, const QString &name, int &num_samples,
                       double &rate, double &dsp_rate, double &audio_rate)
{
    if (settings_block_rates_usable(num_samples, rate, dsp_rate, audio_rate))
        return;
    qDebug("settings_load: [%s] %d samples at %g Hz, processed at %g Hz and played at %g Hz give no "
           "usable block; using the default rates and size",
           qUtf8Printable(name), num_samples, rate, dsp_rate, audio_rate);
    for (const void *field : {static_cast<const void *>(&num_samples), static_cast<const void *>(&rate),
                              static_cast<const void *>(&dsp_rate), static_cast<const void *>(&audio_rate)})
        restore_default(keys, field);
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

}  // namespace

int settings_load(const char *file_name, SdrSettings &settings)
{
    QSettings store = open_store(file_name);
    settings_clear(settings);
    const std::vector<SettingsKey> keys = settings_keys(settings);
    for (const SettingsKey &k : keys) {
        store.beginGroup(k.group);
        load_key(k, store.value(k.key, k.fallback));
        store.endGroup();
    }
    for (int r = 0; r < kNumReceivers; ++r) {
        RxSettings &rx = settings.Rx[r];
        check_block_rates(keys, QStringLiteral("RX%1").arg(r + 1), rx.RxNumSamples, rx.RxSampleRate,
                          rx.RxDspRate, rx.RxAudioRate);
    }
    for (int t = 0; t < kNumTransmitters; ++t) {
        TxSettings &tx = settings.Tx[t];
        check_block_rates(keys, QStringLiteral("TX%1").arg(t + 1), tx.TxNumSamples, tx.TxSampleRate,
                          tx.TxDspRate, tx.TxAudioRate);
    }
    for (int i = 0; i < kNumColors; ++i)
        settings.ColorTable[i] = QColor(static_cast<Qt::GlobalColor>(i));
    apply_current_band(settings);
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
    store.sync();
    if (store.status() == QSettings::NoError)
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
