// What the window tests that receive the simulated radio set up before the
// window opens: the station's settings and a speaker that needs no card.
#pragma once

#include <QString>

// A station on 40 m in USB with the 2.7 kHz filter at `carrier_hz`, receive
// only, the rest the defaults: written to "orvex.ini" in the settings folder,
// and left in sdr_settings.
void write_receive_station(double carrier_hz);

// A speaker that takes every buffer at once, with no file behind it (the
// ALSA configuration in `home`); false when it cannot be written.
bool write_null_speaker(const QString &home);
