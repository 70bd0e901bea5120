#include "core/band_memory_check.h"

#include <QDebug>

#include <array>
#include <cmath>
#include <memory>

namespace {

struct FrequencyKey {
    const char *key;
    double BandSettings::*field;
    double BandFrequencies::*value;
};

// In the settings table's order.
constexpr std::array<FrequencyKey, 6> kFrequencyKeys = {{
    {"RxFrequency", &BandSettings::RxFrequency, &BandFrequencies::rx},
    {"RxStartFrequency", &BandSettings::RxStartFrequency, &BandFrequencies::rx_start},
    {"RxEndFrequency", &BandSettings::RxEndFrequency, &BandFrequencies::rx_end},
    {"TxFrequency", &BandSettings::TxFrequency, &BandFrequencies::tx},
    {"TxStartFrequency", &BandSettings::TxStartFrequency, &BandFrequencies::tx_start},
    {"TxEndFrequency", &BandSettings::TxEndFrequency, &BandFrequencies::tx_end},
}};

QString band_group(int band) { return QStringLiteral("BAND%1").arg(band + 1); }

QString range_text(const FrequencyRange &range)
{
    if (std::isinf(range.highest))
        return QStringLiteral("%1 Hz or more").arg(settings_number_text(range.lowest));
    return QStringLiteral("%1 to %2 Hz").arg(settings_number_text(range.lowest), settings_number_text(range.highest));
}

QString named(const char *key, double value) { return QStringLiteral("%1=%2").arg(key, settings_number_text(value)); }

// One side's flaw, receive or transmit: its edges first, so a band the radio
// cannot reach names what is wrong in the file, not its defaults.
QString side_flaw(const char *frequency_key, double frequency, const char *start_key, double start,
                  const char *end_key, double end, const FrequencyRange &range)
{
    for (const auto &[key, edge] : {std::pair{start_key, start}, std::pair{end_key, end}})
        if (!kAnyFrequency.contains(edge))
            return named(key, edge) + QStringLiteral(" is no frequency (it takes %1)").arg(range_text(kAnyFrequency));
    if (!(start < end))
        return named(start_key, start) + QStringLiteral(" is not below ") + named(end_key, end);
    if (!range.contains(frequency))
        return named(frequency_key, frequency) + QStringLiteral(" is outside what this radio tunes (%1)").arg(range_text(range));
    return {};
}

BandFrequencies defaults_in(const std::vector<SettingsKey> &keys, int band)
{
    BandFrequencies f;
    for (const FrequencyKey &k : kFrequencyKeys)
        if (const SettingsKey *row = settings_key_row(keys, band_group(band), QLatin1String(k.key)))
            f.*k.value = row->fallback.toDouble();
    return f;
}

}  // namespace

BandFrequencies band_frequencies(const BandSettings &band)
{
    BandFrequencies f;
    for (const FrequencyKey &k : kFrequencyKeys)
        f.*k.value = band.*k.field;
    return f;
}

BandFrequencies band_default_frequencies(int band)
{
    // The table points into the records it is made for; these are only read.
    const auto scratch = std::make_unique<SdrSettings>();
    return defaults_in(settings_keys(*scratch), band);
}

QString band_frequencies_flaw(const BandFrequencies &f, const FrequencyRange &range)
{
    const QString rx = side_flaw("RxFrequency", f.rx, "RxStartFrequency", f.rx_start, "RxEndFrequency", f.rx_end, range);
    if (!rx.isEmpty())
        return rx;
    return side_flaw("TxFrequency", f.tx, "TxStartFrequency", f.tx_start, "TxEndFrequency", f.tx_end, range);
}

QStringList band_memories_check(SdrSettings &settings, const std::vector<SettingsKey> &keys,
                                const FrequencyRange &range, std::vector<bool> &fell_back)
{
    QStringList replaced;
    for (int band = 0; band < kNumBands; ++band) {
        BandSettings &memory = settings.Band[band];
        const BandFrequencies held = band_frequencies(memory);
        const QString flaw = band_frequencies_flaw(held, range);
        if (flaw.isEmpty())
            continue;
        const BandFrequencies defaults = defaults_in(keys, band);
        if (held == defaults)
            continue;
        QString what = QStringLiteral("[%1] %2; the band takes its default frequencies").arg(band_group(band), flaw);
        if (!band_frequencies_flaw(defaults, range).isEmpty())
            what += QStringLiteral(", which this radio cannot tune either");
        qDebug("settings_load: %s", qUtf8Printable(what));
        replaced << what;
        for (const FrequencyKey &k : kFrequencyKeys) {
            memory.*k.field = defaults.*k.value;
            if (const SettingsKey *row = settings_key_row(keys, band_group(band), QLatin1String(k.key)))
                fell_back[static_cast<size_t>(row - keys.data())] = true;
        }
    }
    return replaced;
}
