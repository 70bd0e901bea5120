// A family still served by a table of per-channel functions, as a device
// object: the table's operations for the channel it opened.
#include "radio/sdrio_device.h"
#include "radio/sdrio_driver.h"

namespace {

// Forwards the calls to a driver's function table. The channel given to each call goes through
// unchanged, while ch_ is used only for closing: a device opened on channel 2 passes gpio_write(5,
// 1) on as channel 5. The table is held by reference, so it must outlive the device. Temperature,
// radio_lost and frames_lost may be null in the table; the other entries are called without a
// check and must be filled in.
class TableDevice final : public SdrioDevice {
public:
    TableDevice(const SdrioDriver &driver, int channel) : d_(driver), ch_(channel) {}
    ~TableDevice() override
    {
        // An owner that drops the device without close() still releases the channel here.
        if (!closed_)
            d_.close_device(ch_);
    }

    int close() override
    {
        // Set before the driver is called, so the destructor does not close the channel a second
        // time even when this close returns a failure.
        closed_ = true;
        return d_.close_device(ch_);
    }
    int gpio_config(int channel) override { return d_.gpio_config(channel); }
    int gpio_write(int channel, int value) override { return d_.gpio_write(channel, value); }
    int read(int channel, sdrio_sample *buffer, int count) override { return d_.read(channel, buffer, count); }
    int write(int channel, sdrio_sample *buffer, int count) override { return d_.write(channel, buffer, count); }
    int set_rx_sample_rate(int channel, double rate) override { return d_.set_rx_sample_rate(channel, rate); }
    int set_rx_bandwidth(int channel, double bandwidth) override { return d_.set_rx_bandwidth(channel, bandwidth); }
    int set_rx_gain(int channel, double gain) override { return d_.set_rx_gain(channel, gain); }
    int set_rx_agc(int channel, int agc) override { return d_.set_rx_agc(channel, agc); }
    int set_rx_frequency(int channel, double frequency) override { return d_.set_rx_frequency(channel, frequency); }
    int set_rx_antenna(int channel, const char *antenna) override { return d_.set_rx_antenna(channel, antenna); }
    int set_tx_sample_rate(int channel, double rate) override { return d_.set_tx_sample_rate(channel, rate); }
    int set_tx_bandwidth(int channel, double bandwidth) override { return d_.set_tx_bandwidth(channel, bandwidth); }
    int set_tx_gain(int channel, double gain) override { return d_.set_tx_gain(channel, gain); }
    int set_tx_frequency(int channel, double frequency) override { return d_.set_tx_frequency(channel, frequency); }
    int set_tx_antenna(int channel, const char *antenna) override { return d_.set_tx_antenna(channel, antenna); }
    int set_channel_mode(int channel, int mode) override { return d_.set_channel_mode(channel, mode); }
    int start_rx_stream(int channel, int max_samples) override { return d_.start_rx_stream(channel, max_samples); }
    int start_tx_stream(int channel, int max_samples) override { return d_.start_tx_stream(channel, max_samples); }
    int stop_rx_stream(int channel) override { return d_.stop_rx_stream(channel); }
    int get_temperature(int channel, double *celsius) override
    {
        // A null entry answers SDRIO_NOT_SUPPORTED and leaves *celsius untouched.
        return d_.get_temperature ? d_.get_temperature(channel, celsius) : SDRIO_NOT_SUPPORTED;
    }
    // Without an entry the radio counts as present, so a driver that cannot detect a loss never
    // reports one.
    bool radio_lost(int channel) const override { return d_.radio_lost != nullptr && d_.radio_lost(channel); }
    uint64_t frames_lost(int channel) const override { return d_.frames_lost ? d_.frames_lost(channel) : 0; }
    // The table's functions take any channel, as they did before.
    bool serves(int) const override { return true; }

private:
    const SdrioDriver &d_;
    const int ch_;
    // Starts false because the object is built only once its channel is open.
    bool closed_ = false;
};

// Opens the channel first and wraps it only on success, so a failed open leaves no object whose
// destructor would close a channel that never opened. The driver's failure status reaches the
// caller as it came, vendor codes included, with a null device.
SdrioOpened open_table_device(const SdrioDriver &driver, int channel, const char *args)
{
    const int status = driver.open_device(channel, args);
    if (status != SDRIO_OK)
        return {status, nullptr};
    return {status, std::make_unique<TableDevice>(driver, channel)};
}

}  // namespace

SdrioOpened open_hermes_device(int channel, const char *args)
{
    return open_table_device(hermes_sdrio_driver, channel, args);
}
