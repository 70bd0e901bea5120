#include "radio/drivers/lime.h"
#include "radio/sdrio_driver.h"

// The Lime has no keying of its own: the channel mode answers without it.
const SdrioDriver lime_sdrio_driver = {
    "lime",
    lime_open_device,
    lime_close_device,
    lime_gpio_config,
    lime_gpio_write,
    lime_read,
    lime_write,
    lime_set_rx_sample_rate,
    lime_set_rx_bandwidth,
    lime_set_rx_gain,
    lime_set_rx_agc,
    lime_set_rx_frequency,
    lime_set_rx_antenna,
    lime_set_tx_sample_rate,
    lime_set_tx_bandwidth,
    lime_set_tx_gain,
    lime_set_tx_frequency,
    lime_set_tx_antenna,
    [](int, int) { return 0; },
    lime_start_rx_stream,
    lime_start_tx_stream,
    lime_stop_rx_stream,
};
