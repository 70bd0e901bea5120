/*
 * Moves settings between the front panel, the band memories and a channel's receive and transmit
 * blocks. band_switch first stores the panel into the memory being left, through band_save_panel,
 * and then copies the chosen memory into the live settings. The small helpers check and map band
 * indices.
 */
#include "mainwindow/band_switch.h"

#include "core/settings.h"
#include "radio/sdrio_types.h"

#include <QDebug>

namespace {

constexpr double kLimeMinBandwidthHz = 30e6;

}  // namespace

bool band_index_valid(int band)
{
    return band >= 0 && band < kNumBands;
}

int band_bank_of(int band)
{
    // Bands 0 to 7 give bank 0, 8 to 15 bank 1, and higher ones bank 2.
    if (band > 15)
        return 2;
    return band > 7 ? 1 : 0;
}

int band_holding(const SdrSettings &s, double hz)
{
    // Both edges count, so a frequency shared by two bands goes to the lower index.
    for (int band = 0; band < kNumBands; ++band) {
        const BandSettings &b = s.Band[band];
        if (b.RxStartFrequency <= hz && hz <= b.RxEndFrequency)
            return band;
    }
    return -1;
}

int band_antenna_kept(int shown, int stored)
{
    return shown >= 0 && shown < kMaxAntennaNames ? shown : stored;
}

// The channel is used as an index unchecked, so callers must pass one that exists in both tables;
// band_switch tests it beforehand.
void band_save_panel(SdrSettings &s, int channel, const BandPanel &panel)
{
    RxSettings &r = s.Rx[channel];
    TxSettings &t = s.Tx[channel];
    if (band_index_valid(s.BandSelect)) {
        BandSettings &m = s.Band[s.BandSelect];
        m.RxMode = s.ModeSelect;
        m.RxFrequency = panel.vfo_a_centre_hz;
        m.RxGain = r.RxGain;
        m.RxAntenna = band_antenna_kept(panel.rx_antenna, m.RxAntenna);
        m.RxFilter = s.FilterSelect;
        m.TxMode = s.ModeSelect;
        m.TxFrequency = panel.vfo_b_centre_hz;
        m.TxGain = t.TxGain;
        m.TxAntenna = band_antenna_kept(panel.tx_antenna, m.TxAntenna);
    }
    r.RxFrequency = panel.vfo_a_centre_hz;
    t.TxFrequency = panel.vfo_b_centre_hz;
}

bool band_switch(SdrSettings &s, int channel, int band, const BandPanel &panel)
{
    if (!band_index_valid(band) || channel < 0 || channel >= kNumReceivers ||
        channel >= kNumTransmitters) {
        qWarning("Band %d on channel %d is outside the band memories; ignored", band, channel);
        return false;
    }
    // Must run before BandSelect changes, or the old panel would overwrite the memory about to be
    // loaded.
    band_save_panel(s, channel, panel);

    RxSettings &r = s.Rx[channel];
    TxSettings &t = s.Tx[channel];
    const BandSettings &n = s.Band[band];
    s.BandSelect = band;
    s.ModeSelect = n.RxMode;
    r.RxMode = n.RxMode;
    r.RxFrequency = n.RxFrequency;
    r.RxGain = n.RxGain;
    s.FilterSelect = n.RxFilter;
    t.TxMode = n.TxMode;
    t.TxFrequency = n.TxFrequency;
    t.TxGain = n.TxGain;
    // On this device a receive frequency below 30 MHz raises a narrower bandwidth to 30 MHz: 7.1
    // MHz with 2 MHz becomes 30 MHz wide.
    if (s.SdrDevice == SDRIO_LIME && r.RxFrequency < kLimeMinBandwidthHz &&
        r.RxBandwidth < kLimeMinBandwidthHz)
        r.RxBandwidth = kLimeMinBandwidthHz;
    return true;
}
