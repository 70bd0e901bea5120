#include "radio/drivers/sdrplay.h"
#include "radio/sdrio_driver.h"

// The RSP only receives: a write sends nothing and succeeds, every transmit
// operation and the channel mode are not supported, and it has no GPIO lines.
const SdrioDriver sdrplay_sdrio_driver = {
    .family = "sdrplay",
    .open_device = sdrplay_open_device,
    .close_device = sdrplay_close_device,
    .gpio_config = [](int) { return 0; },
    .gpio_write = [](int, int) { return 0; },
    .read = sdrplay_read,
    .write = [](int, sdrio_sample *, int) { return 0; },
    .set_rx_sample_rate = sdrplay_set_rx_sample_rate,
    .set_rx_bandwidth = sdrplay_set_rx_bandwidth,
    .set_rx_gain = sdrplay_set_rx_gain,
    .set_rx_agc = sdrplay_set_rx_agc,
    .set_rx_frequency = sdrplay_set_rx_frequency,
    .set_rx_antenna = sdrplay_set_rx_antenna,
    .set_tx_sample_rate = [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .set_tx_bandwidth = [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .set_tx_gain = [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .set_tx_frequency = [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .set_tx_antenna = [](int, const char *) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .set_channel_mode = [](int, int) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .start_rx_stream = sdrplay_start_rx_stream,
    .start_tx_stream = [](int, int) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    .stop_rx_stream = sdrplay_stop_rx_stream,
};
