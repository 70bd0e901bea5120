#include "radio/drivers/bladerf.h"
#include "radio/sdrio_driver.h"

// The bladeRF has no GPIO lines and no keying of its own.
const SdrioDriver bladerf_sdrio_driver = {
    "bladerf",
    bladerf_open_device,
    bladerf_close_device,
    [](int) { return 0; },
    [](int, int) { return 0; },
    bladerf_read,
    bladerf_write,
    bladerf_set_rx_sample_rate,
    bladerf_set_rx_bandwidth,
    bladerf_set_rx_gain,
    bladerf_set_rx_agc,
    bladerf_set_rx_frequency,
    bladerf_set_rx_antenna,
    bladerf_set_tx_sample_rate,
    bladerf_set_tx_bandwidth,
    bladerf_set_tx_gain,
    bladerf_set_tx_frequency,
    bladerf_set_tx_antenna,
    [](int, int) { return 0; },
    bladerf_start_rx_stream,
    bladerf_start_tx_stream,
    bladerf_stop_rx_stream,
};
