#include "tests/core/settings_fuzz_one.h"

#include "core/settings_damage.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/support/fuzz_support.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstring>

namespace {

// Each input under a name of its own in the settings folder.
FuzzInputFiles &input_files()
{
    static FuzzInputFiles files(settings_folder(), QStringLiteral(".ini"));
    return files;
}

bool key_holds_its_bound(const SettingsKey &k)
{
    switch (k.kind) {
    case KeyKind::Text: return strnlen(static_cast<const char *>(k.field), size_t(k.size)) < size_t(k.size);
    case KeyKind::Real: return settings_value_allowed(k, *static_cast<const double *>(k.field));
    case KeyKind::Int:
    case KeyKind::RealToInt: return settings_value_allowed(k, *static_cast<const int *>(k.field));
    default: return true;
    }
}

// What the window derives and opens the DSP layers with must be usable.
bool blocks_usable(SdrSettings &s)
{
    settings_derive_block_sizes(s);
    for (const RxSettings &rx : s.Rx)
        if (rx.RxDspSamples < 1 || rx.RxDspSamples > kMaxBlockSamples || rx.RxAudioSamples < 1)
            return false;
    const TxSettings &tx = s.Tx[0];
    return !tx.TxEnabled || (tx.TxDspSamples >= 1 && tx.TxAudioSamples >= 1);
}

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the close writes is the program's own: no damaged line of the input,
// and no more than the input's intact lines and the program's keys.
bool save_writes_its_own(const char *name, const SdrSettings &settings, const QString &path, qsizetype input_size)
{
    static const qsizetype clean_size = [] {
        SdrSettings defaults;
        settings_load("clean.ini", defaults);
        settings_save("clean.ini", defaults);
        return file_bytes(settings_folder() + QStringLiteral("clean.ini")).size();
    }();
    if (settings_save(name, settings) != 0)
        return true;  // nothing written
    const QByteArray saved = file_bytes(path);
    return settings_file_flaws(saved).empty() && saved.size() <= 2 * input_size + clean_size;
}

bool load_holds_bounds(const QString &path)
{
    // The key table points into the settings, which a load refills in place.
    static SdrSettings settings;
    static const std::vector<SettingsKey> keys = settings_keys(settings);
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    const qsizetype input_size = QFileInfo(path).size();
    QString note;
    settings_load(name.constData(), settings, &note);
    // The copy a damaged input leaves goes with its input's file.
    QFile::remove(path + QStringLiteral(".damaged"));
    // Quoted short, whatever the input holds.
    if (note.size() > 4000)
        return false;
    for (const SettingsKey &k : keys)
        if (!key_holds_its_bound(k))
            return false;
    return blocks_usable(settings) && save_writes_its_own(name.constData(), settings, path, input_size);
}

}  // namespace

bool settings_fuzz_file(const QByteArray &ini)
{
    const QString path = input_files().write(ini);
    return path.isEmpty() || load_holds_bounds(path);
}

bool settings_fuzz_records(const uint8_t *data, size_t size)
{
    static SdrSettings names;
    static const std::vector<SettingsKey> keys = settings_keys(names);
    const QString path = input_files().next();
    {
        QSettings store(path, QSettings::IniFormat);
        size_t at = 0;
        while (at + 3 <= size) {
            const SettingsKey &k = keys[(size_t(data[at]) << 8 | data[at + 1]) % keys.size()];
            const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            const QByteArray value(reinterpret_cast<const char *>(data + at + 3), qsizetype(length));
            store.setValue(k.group + "/" + k.key, QString::fromUtf8(value));
            at += 3 + length;
        }
        store.sync();
    }
    return load_holds_bounds(path);
}
