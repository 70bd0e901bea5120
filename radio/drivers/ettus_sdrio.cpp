#include "radio/drivers/ettus.h"
#include "radio/sdrio_driver.h"

// The channel mode keys the radio through its front-panel GPIO lines, one
// driver function per direction; the band-pass lines are not used.
const SdrioDriver ettus_sdrio_driver = {
    "ettus",
    ettus_open_device,
    ettus_close_device,
    ettus_gpio_config,
    [](int, int) { return 0; },
    ettus_read,
    ettus_write,
    ettus_set_rx_sample_rate,
    ettus_set_rx_bandwidth,
    ettus_set_rx_gain,
    ettus_set_rx_agc,
    ettus_set_rx_frequency,
    ettus_set_rx_antenna,
    ettus_set_tx_sample_rate,
    ettus_set_tx_bandwidth,
    ettus_set_tx_gain,
    ettus_set_tx_frequency,
    ettus_set_tx_antenna,
    [](int channel, int mode) { return mode != 0 ? ettus_set_tx_mode(channel) : ettus_set_rx_mode(channel); },
    ettus_start_rx_stream,
    ettus_start_tx_stream,
    ettus_stop_rx_stream,
};
