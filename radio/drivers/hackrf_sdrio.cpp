#include "radio/drivers/hackrf.h"
#include "radio/sdrio_driver.h"

// The HackRF has no GPIO lines and no keying of its own.
const SdrioDriver hackrf_sdrio_driver = {
    "hackrf",
    hackrf_open_device,
    hackrf_close_device,
    [](int) { return 0; },
    [](int, int) { return 0; },
    hackrf_read,
    hackrf_write,
    hackrf_set_rx_sample_rate,
    hackrf_set_rx_bandwidth,
    hackrf_set_rx_gain,
    hackrf_set_rx_agc,
    hackrf_set_rx_frequency,
    hackrf_set_rx_antenna,
    hackrf_set_tx_sample_rate,
    hackrf_set_tx_bandwidth,
    hackrf_set_tx_gain,
    hackrf_set_tx_frequency,
    hackrf_set_tx_antenna,
    [](int, int) { return 0; },
    hackrf_start_rx_stream,
    hackrf_start_tx_stream,
    hackrf_stop_rx_stream,
};
