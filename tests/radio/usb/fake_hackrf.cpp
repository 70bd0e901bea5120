/*
 * Defines libhackrf's C functions over a call record and a pair of stored callbacks. A start that
 * succeeds stores the driver's callback and context; the test then plays the USB traffic by
 * delivering bytes or asking for them, which wraps a buffer in a transfer and runs the callback. A
 * close forgets both callbacks, and a receive stop forgets the receive one. The presence flag and
 * the callbacks sit outside the record, so resetting the record leaves them as they are.
 */
#include "fake_hackrf.h"

#include <string>
#include <thread>

namespace {
FakeCalls calls;
// Keeps its value when the call record is reset, so a test that turned it off has to turn it on
// again for the next.
bool present = true;
int fake_device;  // its address stands for the device handle
// Null unless a start succeeded and neither a stop nor a close has followed; a delivery tests this
// before running anything.
hackrf_sample_block_cb_fn rx_callback;
hackrf_sample_block_cb_fn tx_callback;
// What the driver gave with each callback, handed back in every transfer.
void *rx_context;
void *tx_context;

hackrf_device *device_handle()
{
    return reinterpret_cast<hackrf_device *>(&fake_device);
}

// Runs one callback to its end and returns its result. The transfer points straight into bytes, so
// what a transmit callback writes is there for the caller afterwards.
int run_transfer(hackrf_sample_block_cb_fn callback, std::vector<int8_t> &bytes)
{
    hackrf_transfer transfer{};
    transfer.device = device_handle();
    transfer.buffer = reinterpret_cast<uint8_t *>(bytes.data());
    transfer.buffer_length = static_cast<int>(bytes.size());
    transfer.valid_length = static_cast<int>(bytes.size());
    transfer.rx_ctx = rx_context;
    transfer.tx_ctx = tx_context;
    int result = -1;
    std::thread library([&] { result = callback(&transfer); });
    // The thread uses locals by reference, so it must end before they do. The caller waits here
    // and must not hold a lock that the callback takes.
    library.join();
    return result;
}
}  // namespace

FakeCalls &fake_hackrf()
{
    return calls;
}

void fake_hackrf_set_present(bool yes)
{
    present = yes;
}

int fake_hackrf_deliver_rx(const std::vector<int8_t> &bytes)
{
    // The transfer's buffer is writable, so the callback gets a copy and the test's bytes stay as
    // they were.
    std::vector<int8_t> copy = bytes;
    return rx_callback ? run_transfer(rx_callback, copy) : -1;
}

std::vector<int8_t> fake_hackrf_take_tx(int bytes, int8_t fill)
{
    // Bytes the callback does not write keep the fill, which shows how far it wrote. With no
    // transmit running, 4 bytes filled with 7 come back as 7, 7, 7, 7.
    std::vector<int8_t> transfer(static_cast<size_t>(bytes), fill);
    if (tx_callback)
        run_transfer(tx_callback, transfer);
    return transfer;
}

extern "C" {

int hackrf_init()
{
    return calls.record("hackrf_init");
}

int hackrf_exit()
{
    return calls.record("hackrf_exit");
}

const char *hackrf_library_version()
{
    return "fake";
}

const char *hackrf_library_release()
{
    return "fake";
}

int hackrf_open(hackrf_device **device)
{
    int status = calls.record("hackrf_open");
    // A scripted failure keeps its own status; an absent device gives HACKRF_ERROR_NOT_FOUND only
    // when the script says 0.
    if (!present && status == 0)
        status = HACKRF_ERROR_NOT_FOUND;
    *device = status == 0 ? device_handle() : nullptr;
    return status;
}

int hackrf_close(hackrf_device *)
{
    // Both callbacks go even when the close is scripted to fail, so a later delivery cannot reach
    // a driver that may be gone.
    rx_callback = nullptr;
    tx_callback = nullptr;
    return calls.record("hackrf_close");
}

int hackrf_board_id_read(hackrf_device *, uint8_t *value)
{
    *value = 2;
    return calls.record("hackrf_board_id_read");
}

int hackrf_version_string_read(hackrf_device *, char *version, uint8_t length)
{
    // Cuts the text to the caller's length, terminator included; the whole text needs 9 bytes.
    std::snprintf(version, length, "fake-1.0");
    return calls.record("hackrf_version_string_read");
}

int hackrf_board_partid_serialno_read(hackrf_device *, read_partid_serialno_t *ids)
{
    *ids = {{1, 2}, {3, 4, 5, 6}};
    return calls.record("hackrf_board_partid_serialno_read");
}

int hackrf_usb_api_version_read(hackrf_device *, uint16_t *version)
{
    *version = 0x0107;
    return calls.record("hackrf_usb_api_version_read");
}

int hackrf_set_sample_rate(hackrf_device *, const double rate)
{
    // The fraction of a hertz is dropped: 2000000.7 is recorded as "2000000".
    return calls.record("hackrf_set_sample_rate", std::to_string(static_cast<long long>(rate)));
}

int hackrf_set_baseband_filter_bandwidth(hackrf_device *, const uint32_t bandwidth)
{
    return calls.record("hackrf_set_baseband_filter_bandwidth", std::to_string(bandwidth));
}

int hackrf_set_freq(hackrf_device *, const uint64_t frequency)
{
    return calls.record("hackrf_set_freq", std::to_string(frequency));
}

int hackrf_set_amp_enable(hackrf_device *, const uint8_t value)
{
    // The uint8_t is promoted to int, so 1 is recorded as the digit "1" and not as a character
    // code.
    return calls.record("hackrf_set_amp_enable", std::to_string(value));
}

int hackrf_set_lna_gain(hackrf_device *, uint32_t value)
{
    return calls.record("hackrf_set_lna_gain", std::to_string(value));
}

int hackrf_set_vga_gain(hackrf_device *, uint32_t value)
{
    return calls.record("hackrf_set_vga_gain", std::to_string(value));
}

int hackrf_set_txvga_gain(hackrf_device *, uint32_t value)
{
    return calls.record("hackrf_set_txvga_gain", std::to_string(value));
}

int hackrf_set_antenna_enable(hackrf_device *, const uint8_t value)
{
    return calls.record("hackrf_set_antenna_enable", std::to_string(value));
}

int hackrf_start_rx(hackrf_device *, hackrf_sample_block_cb_fn callback, void *context)
{
    const int status = calls.record("hackrf_start_rx");
    // A failed start stores nothing, so if no receive was running before it a delivery still
    // returns -1.
    if (status == 0) {
        rx_callback = callback;
        rx_context = context;
    }
    return status;
}

int hackrf_stop_rx(hackrf_device *)
{
    rx_callback = nullptr;
    return calls.record("hackrf_stop_rx");
}

int hackrf_start_tx(hackrf_device *, hackrf_sample_block_cb_fn callback, void *context)
{
    const int status = calls.record("hackrf_start_tx");
    if (status == 0) {
        tx_callback = callback;
        tx_context = context;
    }
    return status;
}

const char *hackrf_error_name(enum hackrf_error status)
{
    return status == HACKRF_SUCCESS ? "HACKRF_SUCCESS" : "HACKRF_ERROR_FAKE";
}

}  // extern "C"
