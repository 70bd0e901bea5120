/*
 * Defines libbladeRF's C functions, so a driver linked with it runs without a board. Calls that
 * are recorded return the status scripted for their name, or 0. Frequency and gain are remembered
 * per channel and handed back by the matching getters, while the bandwidth and sample rate getters
 * answer fixed values. Received values come from a list the test fills, and transmitted ones are
 * appended to another that it reads. Only the call record has a lock; the rest is plain shared
 * state.
 */
#include "fake_bladerf.h"

#include <libbladeRF.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
FakeCalls calls;
FakeBladerf state;
// Counts int16 values, not samples, so one sample moves it by two. It runs on from one receive to
// the next until a reset.
size_t rx_position = 0;
// Only its address is used, as a device handle that is not null; nothing reads through it.
int fake_board;
bladerf_frequency frequencies[4];
bladerf_gain gains[4];
// Shared by the four range getters, which hand out its address, so it has to outlive their calls.
const bladerf_range fake_range = {0, 6000000000, 1, 1.0f};

// The long long takes unsigned rates and bandwidths as well as negative gains: side 0 with -5
// gives "0 -5".
std::string on_side(bladerf_channel side, long long value)
{
    return std::to_string(side) + " " + std::to_string(value);
}

// Keeps the low two bits, so the result stays within the four-entry arrays. libbladeRF puts the
// direction in bit 0 and the channel number above it: first receive 0, first transmit 1, second
// receive 2, second transmit 3.
int side_index(bladerf_channel side)
{
    return side & 3;
}
}  // namespace

FakeCalls &fake_bladerf_calls()
{
    return calls;
}

FakeBladerf &fake_bladerf()
{
    return state;
}

// Assigning {} brings back the defaults declared in the struct, so the board is present again and
// both value lists are empty. The read position lives outside the struct and needs its own line.
void fake_bladerf_reset()
{
    calls.reset();
    state = {};
    rx_position = 0;
}

extern "C" {

void bladerf_init_devinfo(struct bladerf_devinfo *info)
{
    std::memset(info, 0, sizeof *info);
    info->backend = BLADERF_BACKEND_ANY;
    // A driver that leaves the serial as initialised is recorded as opening "*".
    std::snprintf(info->serial, sizeof info->serial, "*");
    calls.record("bladerf_init_devinfo");
}

int bladerf_open_with_devinfo(struct bladerf **device, struct bladerf_devinfo *info)
{
    // A scripted failure wins over the presence flag, which matters only when the scripted status
    // is 0. Either way a failed open hands back a null handle.
    int status = calls.record("bladerf_open_with_devinfo", info->serial);
    if (status == 0 && !state.present)
        status = BLADERF_ERR_NODEV;
    *device = status == 0 ? reinterpret_cast<struct bladerf *>(&fake_board) : nullptr;
    return status;
}

void bladerf_close(struct bladerf *)
{
    calls.record("bladerf_close");
}

const char *bladerf_strerror(int error)
{
    return error == BLADERF_ERR_TIMEOUT ? "Operation timed out" : error == BLADERF_ERR_NODEV ? "No device(s) available" : "Fake error";
}

void bladerf_version(struct bladerf_version *version)
{
    // Only the text is filled in; the number fields keep what the caller had in them.
    version->describe = "fake";
}

const char *bladerf_get_board_name(struct bladerf *)
{
    return "bladerf2";
}

bladerf_dev_speed bladerf_device_speed(struct bladerf *)
{
    return BLADERF_DEVICE_SPEED_SUPER;
}

// The range getters, and the two plain getters after them, are not recorded and cannot be scripted
// to fail, so they never appear in a test's expected calls.
int bladerf_get_frequency_range(struct bladerf *, bladerf_channel, const struct bladerf_range **range)
{
    *range = &fake_range;
    return 0;
}
int bladerf_get_gain_range(struct bladerf *, bladerf_channel, const struct bladerf_range **range)
{
    *range = &fake_range;
    return 0;
}
int bladerf_get_bandwidth_range(struct bladerf *, bladerf_channel, const struct bladerf_range **range)
{
    *range = &fake_range;
    return 0;
}
int bladerf_get_sample_rate_range(struct bladerf *, bladerf_channel, const struct bladerf_range **range)
{
    *range = &fake_range;
    return 0;
}
// Answers 1500000 whatever bandwidth was set before; the value a set achieved comes back through
// its actual argument instead.
int bladerf_get_bandwidth(struct bladerf *, bladerf_channel, bladerf_bandwidth *bandwidth)
{
    *bandwidth = 1500000;
    return 0;
}
int bladerf_get_sample_rate(struct bladerf *, bladerf_channel, bladerf_sample_rate *rate)
{
    *rate = 2000000;
    return 0;
}

int bladerf_set_bandwidth(struct bladerf *, bladerf_channel side, bladerf_bandwidth bandwidth, bladerf_bandwidth *actual)
{
    *actual = bandwidth;
    return calls.record("bladerf_set_bandwidth", on_side(side, bandwidth));
}

int bladerf_set_sample_rate(struct bladerf *, bladerf_channel side, bladerf_sample_rate rate, bladerf_sample_rate *actual)
{
    *actual = rate;
    return calls.record("bladerf_set_sample_rate", on_side(side, rate));
}

int bladerf_set_frequency(struct bladerf *, bladerf_channel side, bladerf_frequency frequency)
{
    // Stored before the status is looked up, so the getter returns the new value even after a set
    // that was scripted to fail. Gain works the same way.
    frequencies[side_index(side)] = frequency;
    return calls.record("bladerf_set_frequency", std::to_string(side) + " " + std::to_string(frequency));
}

int bladerf_get_frequency(struct bladerf *, bladerf_channel side, bladerf_frequency *frequency)
{
    *frequency = frequencies[side_index(side)];
    return calls.record("bladerf_get_frequency", std::to_string(side));
}

int bladerf_set_gain(struct bladerf *, bladerf_channel side, bladerf_gain gain)
{
    gains[side_index(side)] = gain;
    return calls.record("bladerf_set_gain", on_side(side, gain));
}

int bladerf_get_gain(struct bladerf *, bladerf_channel side, bladerf_gain *gain)
{
    *gain = gains[side_index(side)];
    return calls.record("bladerf_get_gain", std::to_string(side));
}

int bladerf_set_gain_mode(struct bladerf *, bladerf_channel side, bladerf_gain_mode mode)
{
    // A mode other than BLADERF_GAIN_DEFAULT is written as manual.
    return calls.record("bladerf_set_gain_mode",
                        std::to_string(side) + (mode == BLADERF_GAIN_DEFAULT ? " default" : " manual"));
}

int bladerf_set_rf_port(struct bladerf *, bladerf_channel side, const char *port)
{
    return calls.record("bladerf_set_rf_port", std::to_string(side) + " " + port);
}

int bladerf_sync_config(struct bladerf *, bladerf_channel_layout layout, bladerf_format format, unsigned int buffers,
                        unsigned int size, unsigned int transfers, unsigned int timeout)
{
    char text[128];
    // Sixteen buffers of 8192 with 8 transfers and a timeout of 1000 read "rx_x1 sc16q11 16 8192 8
    // 1000". A layout other than BLADERF_RX_X1 is written as tx_x1.
    std::snprintf(text, sizeof text, "%s %s %u %u %u %u", layout == BLADERF_RX_X1 ? "rx_x1" : "tx_x1",
                  format == BLADERF_FORMAT_SC16_Q11 ? "sc16q11" : "other", buffers, size, transfers, timeout);
    return calls.record("bladerf_sync_config", text);
}

int bladerf_enable_module(struct bladerf *, bladerf_channel side, bool enable)
{
    return calls.record("bladerf_enable_module", std::to_string(side) + (enable ? " on" : " off"));
}

int bladerf_sync_rx(struct bladerf *, void *samples, unsigned int count, struct bladerf_metadata *meta,
                    unsigned int timeout)
{
    char text[64];
    // Reads meta->flags, so meta must not be null. Without the flag the text keeps its trailing
    // space, as in "1024 1000 ".
    std::snprintf(text, sizeof text, "%u %u %s", count, timeout, meta->flags == static_cast<uint32_t>(BLADERF_META_FLAG_RX_NOW) ? "now" : "");
    const int status = calls.record("bladerf_sync_rx", text);
    // A scripted failure leaves the samples and the metadata untouched and uses up none of
    // rx_values.
    if (status != 0)
        return status;
    auto *values = static_cast<int16_t *>(samples);
    for (unsigned k = 0; k < 2 * count; ++k)
        values[k] = rx_position < state.rx_values.size() ? state.rx_values[rx_position++] : 0;
    meta->actual_count = count;
    // An overrun is reported only here: the call still returns 0 with the full count, so a driver
    // has to look at the status to notice it.
    meta->status = state.overrun ? BLADERF_META_STATUS_OVERRUN : 0;
    return 0;
}

int bladerf_sync_tx(struct bladerf *, const void *samples, unsigned int count, struct bladerf_metadata *meta,
                    unsigned int timeout)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u %u %s", count, timeout, meta->flags == BLADERF_META_FLAG_TX_NOW ? "now" : "");
    const int status = calls.record("bladerf_sync_tx", text);
    const auto *values = static_cast<const int16_t *>(samples);
    // Only a transfer that succeeded is kept, as 2 * count values in I, Q order after those of
    // earlier calls.
    if (status == 0)
        state.sent.insert(state.sent.end(), values, values + 2 * count);
    return status;
}

}  // extern "C"
