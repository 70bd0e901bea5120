// The mcHF's answers behind sdrio: GPIO lines and the channel mode are not
// the radio's, so they answer 0 without the driver.
#include "radio/drivers/mchf.h"
#include "radio/sdrio_driver.h"

const SdrioDriver mchf_sdrio_driver = {
    "mchf",
    mchf_open_device,
    mchf_close_device,
    mchf_gpio_config,
    [](int, int) { return 0; },
    mchf_read,
    mchf_write,
    mchf_set_rx_sample_rate,
    mchf_set_rx_bandwidth,
    mchf_set_rx_gain,
    mchf_set_rx_agc,
    mchf_set_rx_frequency,
    mchf_set_rx_antenna,
    mchf_set_tx_sample_rate,
    mchf_set_tx_bandwidth,
    mchf_set_tx_gain,
    mchf_set_tx_frequency,
    mchf_set_tx_antenna,
    [](int, int) { return 0; },
    mchf_audio_input_open,
    mchf_start_tx_stream,
    mchf_stop_rx_stream,
};
