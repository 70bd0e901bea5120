/*
 * Binds the driver interface's entries to the Hermes functions in one constant table, so code
 * holding the table can drive the radio without naming them.
 */
#include "radio/drivers/hermes.h"
#include "radio/sdrio_driver.h"

// Designated initializers must keep the order in which SdrioDriver declares its members. The two
// start entries go through lambdas that drop the second argument, because the Hermes start
// functions take the channel alone.
const SdrioDriver hermes_sdrio_driver = {
    .family = "hermes",
    .open_device = hermes_open_device,
    .close_device = hermes_close_device,
    .gpio_config = hermes_gpio_config,
    .gpio_write = hermes_gpio_write,
    .read = hermes_read,
    .write = hermes_write,
    .set_rx_sample_rate = hermes_set_rx_sample_rate,
    .set_rx_bandwidth = hermes_set_rx_bandwidth,
    .set_rx_gain = hermes_set_rx_gain,
    .set_rx_agc = hermes_set_rx_agc,
    .set_rx_frequency = hermes_set_rx_frequency,
    .set_rx_antenna = hermes_set_rx_antenna,
    .set_tx_sample_rate = hermes_set_tx_sample_rate,
    .set_tx_bandwidth = hermes_set_tx_bandwidth,
    .set_tx_gain = hermes_set_tx_gain,
    .set_tx_frequency = hermes_set_tx_frequency,
    .set_tx_antenna = hermes_set_tx_antenna,
    .set_channel_mode = hermes_set_channel_mode,
    .start_rx_stream = [](int channel, int) { return hermes_start_rx_stream(channel); },
    .start_tx_stream = [](int channel, int) { return hermes_start_tx_stream(channel); },
    .stop_rx_stream = hermes_stop_rx_stream,
    .get_temperature = hermes_get_temperature,
    .radio_lost = hermes_radio_lost,
};
