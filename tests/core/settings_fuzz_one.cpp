#include "tests/core/settings_fuzz_one.h"

#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/support/fuzz_support.h"

#include <QFile>
#include <QSettings>
#include <cmath>
#include <cstring>

namespace {

const char kFile[] = "orvex.ini";

QString file_path() { return settings_folder() + kFile; }

bool key_holds_its_bound(const SettingsKey &k)
{
    switch (k.kind) {
    case KeyKind::Text: return strnlen(static_cast<const char *>(k.field), size_t(k.size)) < size_t(k.size);
    case KeyKind::Real: {
        const double v = *static_cast<const double *>(k.field);
        return std::isfinite(v) && (k.check != KeyCheck::Range || (v >= k.lo && v <= k.hi));
    }
    case KeyKind::Int:
    case KeyKind::RealToInt: {
        const int v = *static_cast<const int *>(k.field);
        return k.check != KeyCheck::Range || (v >= k.lo && v <= k.hi);
    }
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

bool load_holds_bounds()
{
    static SdrSettings settings;
    settings_load(kFile, settings);
    for (const SettingsKey &k : settings_keys(settings))
        if (!key_holds_its_bound(k))
            return false;
    return blocks_usable(settings);
}

}  // namespace

bool settings_fuzz_file(const QByteArray &ini)
{
    return !fuzz_write_file(file_path(), ini) || load_holds_bounds();
}

bool settings_fuzz_records(const uint8_t *data, size_t size)
{
    static SdrSettings names;
    static const std::vector<SettingsKey> keys = settings_keys(names);
    QFile::remove(file_path());
    {
        QSettings store(file_path(), QSettings::IniFormat);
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
    return load_holds_bounds();
}
