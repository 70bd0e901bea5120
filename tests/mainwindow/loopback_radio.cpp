#include "tests/mainwindow/loopback_radio.h"

#include "platform/adapters/adapter_list.h"
#include "tests/support/hermes_discovery.h"

#include <QString>

#include <netinet/in.h>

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

LoopbackRadio::LoopbackRadio(hermes_sim::Options options) : radio_(at_loopback(std::move(options))) {}

LoopbackRadio::~LoopbackRadio()
{
    radio_.stop();
    adapter_set_provider({});
    hermes_discovery::ask_by_broadcast();
}

double LoopbackRadio::result_test_speed()
{
    const double speed = qEnvironmentVariable("ORVEX_RADIO_SPEED").toDouble();
    return speed > 0.0 && speed <= 1.0 ? speed : 1.0;
}
