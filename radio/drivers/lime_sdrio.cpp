#include "radio/drivers/lime.h"
#include "radio/sdrio_driver.h"

// The Lime has no keying of its own: the channel mode answers without it.
const SdrioDriver lime_sdrio_driver = {
    .family = "lime",
    .open_device = lime_open_device,
    .close_device = lime_close_device,
    .gpio_config = lime_gpio_config,
    .gpio_write = lime_gpio_write,
    .read = lime_read,
    .write = lime_write,
    .set_rx_sample_rate = lime_set_rx_sample_rate,
    .set_rx_bandwidth = lime_set_rx_bandwidth,
    .set_rx_gain = lime_set_rx_gain,
    .set_rx_agc = lime_set_rx_agc,
    .set_rx_frequency = lime_set_rx_frequency,
    .set_rx_antenna = lime_set_rx_antenna,
    .set_tx_sample_rate = lime_set_tx_sample_rate,
    .set_tx_bandwidth = lime_set_tx_bandwidth,
    .set_tx_gain = lime_set_tx_gain,
    .set_tx_frequency = lime_set_tx_frequency,
    .set_tx_antenna = lime_set_tx_antenna,
    .set_channel_mode = [](int, int) { return 0; },
    .start_rx_stream = lime_start_rx_stream,
    .start_tx_stream = lime_start_tx_stream,
    .stop_rx_stream = lime_stop_rx_stream,
    .get_temperature = lime_get_temperature,
};
