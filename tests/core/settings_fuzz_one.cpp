#include "tests/core/settings_fuzz_one.h"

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

bool load_holds_bounds(const QString &path)
{
    // The key table points into the settings, which a load refills in place.
    static SdrSettings settings;
    static const std::vector<SettingsKey> keys = settings_keys(settings);
    settings_load(QFileInfo(path).fileName().toUtf8().constData(), settings);
    // The copy a damaged input leaves goes with its input's file.
    QFile::remove(path + QStringLiteral(".damaged"));
    for (const SettingsKey &k : keys)
        if (!key_holds_its_bound(k))
            return false;
    return blocks_usable(settings);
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
