// The mcHF's answers behind sdrio: GPIO lines and the channel mode are not
// the radio's, so they answer 0 without the driver.
#include "radio/drivers/mchf.h"
#include "radio/sdrio_driver.h"

const SdrioDriver mchf_sdrio_driver = {
    .family = "mchf",
    .open_device = mchf_open_device,
    .close_device = mchf_close_device,
    .gpio_config = mchf_gpio_config,
    .gpio_write = [](int, int) { return 0; },
    .read = mchf_read,
    .write = mchf_write,
    .set_rx_sample_rate = mchf_set_rx_sample_rate,
    .set_rx_bandwidth = mchf_set_rx_bandwidth,
    .set_rx_gain = mchf_set_rx_gain,
    .set_rx_agc = mchf_set_rx_agc,
    .set_rx_frequency = mchf_set_rx_frequency,
    .set_rx_antenna = mchf_set_rx_antenna,
    .set_tx_sample_rate = mchf_set_tx_sample_rate,
    .set_tx_bandwidth = mchf_set_tx_bandwidth,
    .set_tx_gain = mchf_set_tx_gain,
    .set_tx_frequency = mchf_set_tx_frequency,
    .set_tx_antenna = mchf_set_tx_antenna,
    .set_channel_mode = [](int, int) { return 0; },
    .start_rx_stream = mchf_audio_input_open,
    .start_tx_stream = mchf_start_tx_stream,
    .stop_rx_stream = mchf_stop_rx_stream,
};
