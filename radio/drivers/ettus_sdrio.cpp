#include "radio/drivers/ettus.h"
#include "radio/sdrio_driver.h"

// The channel mode keys the radio through its front-panel GPIO lines, one
// driver function per direction; the band-pass lines are not used.
const SdrioDriver ettus_sdrio_driver = {
    .family = "ettus",
    .open_device = ettus_open_device,
    .close_device = ettus_close_device,
    .gpio_config = ettus_gpio_config,
    .gpio_write = [](int, int) { return 0; },
    .read = ettus_read,
    .write = ettus_write,
    .set_rx_sample_rate = ettus_set_rx_sample_rate,
    .set_rx_bandwidth = ettus_set_rx_bandwidth,
    .set_rx_gain = ettus_set_rx_gain,
    .set_rx_agc = ettus_set_rx_agc,
    .set_rx_frequency = ettus_set_rx_frequency,
    .set_rx_antenna = ettus_set_rx_antenna,
    .set_tx_sample_rate = ettus_set_tx_sample_rate,
    .set_tx_bandwidth = ettus_set_tx_bandwidth,
    .set_tx_gain = ettus_set_tx_gain,
    .set_tx_frequency = ettus_set_tx_frequency,
    .set_tx_antenna = ettus_set_tx_antenna,
    .set_channel_mode = [](int channel, int mode) { return mode != 0 ? ettus_set_tx_mode(channel) : ettus_set_rx_mode(channel); },
    .start_rx_stream = ettus_start_rx_stream,
    .start_tx_stream = ettus_start_tx_stream,
    .stop_rx_stream = ettus_stop_rx_stream,
};
