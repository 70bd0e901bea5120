/*
 * Builds the status line's sentences about the radio's tuning range and searches the bands for one
 * the radio can use. Frequencies come in as hertz and are shown in MHz.
 */
#include "mainwindow/tuning_limits.h"

#include "core/band_memory_check.h"
#include "core/settings.h"

namespace {

// Twelve significant digits and no trailing zeros: 7100000 Hz reads "7.1".
QString mhz(double hz) { return QString::number(hz / 1e6, 'g', 12); }

QString radio_tunes(const char *device, const FrequencyRange &radio)
{
    // One arg() call fills all places at once, so a "%2" inside the device name is not taken for a
    // place of its own.
    return QStringLiteral("the radio \"%1\" tunes %2 to %3 MHz")
        .arg(QString::fromUtf8(device), mhz(radio.lowest), mhz(radio.highest));
}

bool band_within_radio(int band, const FrequencyRange &radio)
{
    const BandFrequencies d = band_default_frequencies(band);
    return radio.contains(d.rx) && radio.contains(d.tx);
}

}  // namespace

QString vfo_edge_note(char vfo, double hz, const FrequencyRange &radio, const char *device)
{
    // Five decimals of a MHz resolve 10 Hz, the VFO's lowest digit.
    return QStringLiteral("VFO %1 stays at %2 MHz: %3")
        .arg(QString(QLatin1Char(vfo)), QString::asprintf("%.5f", hz / 1e6), radio_tunes(device, radio));
}

int first_band_within_radio(const FrequencyRange &radio)
{
    // The lowest band index wins, and both of its default frequencies must fit.
    for (int band = 0; band < kNumBands; ++band)
        if (band_within_radio(band, radio))
            return band;
    return -1;
}

QString start_retuned_note(const char *device, const FrequencyRange &radio, double refused_hz, const QString &band,
                           const QString &start_band, double start_hz)
{
    const QString note = QStringLiteral("Power-on: the radio \"%1\" cannot tune %2 MHz (it tunes %3 to %4 MHz)")
                             .arg(QString::fromUtf8(device), mhz(refused_hz), mhz(radio.lowest), mhz(radio.highest));
    // arg() binds to the added literal alone, so note is not searched for places again.
    if (start_band == band)
        return note + QStringLiteral("; the %1 band starts at its default, %2 MHz").arg(band, mhz(start_hz));
    return note + QStringLiteral(" nor the %1 band; it starts on the %2 band at %3 MHz").arg(band, start_band, mhz(start_hz));
}
