#include "radio/drivers/bladerf.h"
#include "radio/sdrio_driver.h"

// The bladeRF has no GPIO lines and no keying of its own.
const SdrioDriver bladerf_sdrio_driver = {
    .family = "bladerf",
    .open_device = bladerf_open_device,
    .close_device = bladerf_close_device,
    .gpio_config = [](int) { return 0; },
    .gpio_write = [](int, int) { return 0; },
    .read = bladerf_read,
    .write = bladerf_write,
    .set_rx_sample_rate = bladerf_set_rx_sample_rate,
    .set_rx_bandwidth = bladerf_set_rx_bandwidth,
    .set_rx_gain = bladerf_set_rx_gain,
    .set_rx_agc = bladerf_set_rx_agc,
    .set_rx_frequency = bladerf_set_rx_frequency,
    .set_rx_antenna = bladerf_set_rx_antenna,
    .set_tx_sample_rate = bladerf_set_tx_sample_rate,
    .set_tx_bandwidth = bladerf_set_tx_bandwidth,
    .set_tx_gain = bladerf_set_tx_gain,
    .set_tx_frequency = bladerf_set_tx_frequency,
    .set_tx_antenna = bladerf_set_tx_antenna,
    .set_channel_mode = [](int, int) { return 0; },
    .start_rx_stream = bladerf_start_rx_stream,
    .start_tx_stream = bladerf_start_tx_stream,
    .stop_rx_stream = bladerf_stop_rx_stream,
};
