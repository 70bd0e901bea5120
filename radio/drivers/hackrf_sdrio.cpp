#include "radio/drivers/hackrf.h"
#include "radio/sdrio_driver.h"

// The HackRF has no GPIO lines and no keying of its own.
const SdrioDriver hackrf_sdrio_driver = {
    .family = "hackrf",
    .open_device = hackrf_open_device,
    .close_device = hackrf_close_device,
    .gpio_config = [](int) { return 0; },
    .gpio_write = [](int, int) { return 0; },
    .read = hackrf_read,
    .write = hackrf_write,
    .set_rx_sample_rate = hackrf_set_rx_sample_rate,
    .set_rx_bandwidth = hackrf_set_rx_bandwidth,
    .set_rx_gain = hackrf_set_rx_gain,
    .set_rx_agc = hackrf_set_rx_agc,
    .set_rx_frequency = hackrf_set_rx_frequency,
    .set_rx_antenna = hackrf_set_rx_antenna,
    .set_tx_sample_rate = hackrf_set_tx_sample_rate,
    .set_tx_bandwidth = hackrf_set_tx_bandwidth,
    .set_tx_gain = hackrf_set_tx_gain,
    .set_tx_frequency = hackrf_set_tx_frequency,
    .set_tx_antenna = hackrf_set_tx_antenna,
    .set_channel_mode = [](int, int) { return 0; },
    .start_rx_stream = hackrf_start_rx_stream,
    .start_tx_stream = hackrf_start_tx_stream,
    .stop_rx_stream = hackrf_stop_rx_stream,
};
