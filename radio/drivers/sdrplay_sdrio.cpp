#include "radio/drivers/sdrplay.h"
#include "radio/sdrio_driver.h"

// The RSP only receives: a write sends nothing and succeeds, every transmit
// operation and the channel mode are not supported, and it has no GPIO lines.
const SdrioDriver sdrplay_sdrio_driver = {
    "sdrplay",
    sdrplay_open_device,
    sdrplay_close_device,
    [](int) { return 0; },
    [](int, int) { return 0; },
    sdrplay_read,
    [](int, sdrio_sample *, int) { return 0; },
    sdrplay_set_rx_sample_rate,
    sdrplay_set_rx_bandwidth,
    sdrplay_set_rx_gain,
    sdrplay_set_rx_agc,
    sdrplay_set_rx_frequency,
    sdrplay_set_rx_antenna,
    [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    [](int, double) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    [](int, const char *) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    [](int, int) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    sdrplay_start_rx_stream,
    [](int, int) { return static_cast<int>(SDRIO_NOT_SUPPORTED); },
    sdrplay_stop_rx_stream,
};
