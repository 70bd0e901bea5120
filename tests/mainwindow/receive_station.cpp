/*
 * Puts a test station into the global sdr_settings and from there into its file, and makes a null
 * device ALSA's default output.
 */
#include "tests/mainwindow/receive_station.h"

#include "core/settings.h"
#include "core/settings_file.h"

#include <QFile>

void write_receive_station(double carrier_hz)
{
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);  // no file yet: the defaults
    // A reference, not a copy: the changes below reach sdr_settings, in the band the load left
    // selected.
    BandSettings &band = sdr_settings.Band[sdr_settings.BandSelect];
    band.RxFrequency = carrier_hz;
    band.TxFrequency = carrier_hz;
    band.RxMode = 1;
    band.TxMode = 1;
    band.RxFilter = 5;
    sdr_settings.Tx[0].TxEnabled = false;
    sdr_settings.BpfPresent = false;
    sdr_settings.Volume = 50;
    settings_save("orvex.ini", sdr_settings);
}

bool write_null_speaker(const QString &home)
{
    QFile rc(home + "/.asoundrc");
    // A failed write gives -1, so it returns false just as a failed open does.
    return rc.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && rc.write("pcm.!default { type plug; slave.pcm \"nullpaced\" }\n"
                    "pcm.nullpaced { type null }\n") > 0;
}
