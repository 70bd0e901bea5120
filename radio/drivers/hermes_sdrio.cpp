#include "radio/drivers/hermes.h"
#include "radio/sdrio_driver.h"

const SdrioDriver hermes_sdrio_driver = {
    "hermes",
    hermes_open_device,
    hermes_close_device,
    hermes_gpio_config,
    hermes_gpio_write,
    hermes_read,
    hermes_write,
    hermes_set_rx_sample_rate,
    hermes_set_rx_bandwidth,
    hermes_set_rx_gain,
    hermes_set_rx_agc,
    hermes_set_rx_frequency,
    hermes_set_rx_antenna,
    hermes_set_tx_sample_rate,
    hermes_set_tx_bandwidth,
    hermes_set_tx_gain,
    hermes_set_tx_frequency,
    hermes_set_tx_antenna,
    hermes_set_channel_mode,
    [](int channel, int) { return hermes_start_rx_stream(channel); },
    [](int channel, int) { return hermes_start_tx_stream(channel); },
    hermes_stop_rx_stream,
};
