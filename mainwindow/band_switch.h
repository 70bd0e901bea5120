// Saving the front panel into a band memory and loading another one.
#pragma once

struct SdrSettings;

bool band_index_valid(int band);
// The bank of eight buttons that shows a band: 0, 1 or 2.
int band_bank_of(int band);
// The first band memory, in order, whose receive edges hold hz; -1 when none.
int band_holding(const SdrSettings &s, double hz);

// What the panel holds when the band is left; an antenna box that shows
// none gives -1.
struct BandPanel {
    double vfo_a_centre_hz = 0.0;
    double vfo_b_centre_hz = 0.0;
    int rx_antenna = 0;
    int tx_antenna = 0;
};

// The antenna index a band memory keeps: the box's, when it is one the
// settings file takes (0 .. kMaxAntennaNames - 1), otherwise the memory's
// own. An empty name list, or a name typed in past the eighth, shows no
// index of those.
int band_antenna_kept(int shown, int stored);

// Saves the panel into the memory BandSelect names (nothing when that index
// is outside the memories) and into the channel's blocks.
void band_save_panel(SdrSettings &s, int channel, const BandPanel &panel);

// Saves the panel as band_save_panel does and loads memory band into BandSelect,
// ModeSelect, FilterSelect and the blocks of the given channel. False, with
// nothing changed, for a band or channel outside the tables.
bool band_switch(SdrSettings &s, int channel, int band, const BandPanel &panel);
