/*
 * Puts a station and a simulated radio on loopback: the settings are written and loaded, the
 * adapter list is replaced by one card, and discovery is pointed at the radio. Both redirections
 * are process-wide, so the destructor undoes them, and two LoopbackRadio objects must not overlap.
 */
#include "tests/mainwindow/loopback_radio.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/adapters/adapter_list.h"
#include "tests/support/hermes_discovery.h"

#include <QString>

#include <netinet/in.h>

void write_usb_station_settings(double carrier_hz)
{
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);  // no file yet: the defaults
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

hermes_sim::Options LoopbackRadio::at_loopback(hermes_sim::Options options)
{
    adapter_set_provider([](std::vector<AdapterInfo> &out) {
        out = {{"Ethernet", {{AF_INET, "127.0.0.1"}}}};
        return true;
    });
    hermes_discovery::ask_at<hermes_discovery::kRadio>();
    options.address = kAddress;
    return options;
}

// at_loopback runs while the argument is evaluated, so the redirections stand before radio_ is
// constructed.
LoopbackRadio::LoopbackRadio(hermes_sim::Options options) : radio_(at_loopback(std::move(options))) {}

LoopbackRadio::~LoopbackRadio()
{
    radio_.stop();
    adapter_set_provider({});
    hermes_discovery::ask_by_broadcast();
}

double LoopbackRadio::result_test_speed()
{
    // Unset or unreadable text converts to 0 and gives 1.0; "0.25" gives 0.25, "3" gives 1.0.
    const double speed = qEnvironmentVariable("ORVEX_RADIO_SPEED").toDouble();
    return speed > 0.0 && speed <= 1.0 ? speed : 1.0;
}
