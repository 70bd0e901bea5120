/*
 * Implements UHD's C functions in memory, so a driver linked with them runs without hardware.
 * Calls go as a name plus a text of their arguments to one shared recorder, and the status it
 * hands back becomes the result, apart from a few functions that answer on their own. Setters keep
 * their value under their own name and the matching getters look it up there, unless the test
 * scripted an actual value. Receives follow the delivery mode in the shared state, which also
 * carries the flags that let a test hold a receive open and notice a free during it. All state is
 * global, so tests need fake_uhd_reset between them.
 */
#include "fake_uhd.h"

#include <uhd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {
FakeCalls calls;
FakeUhd state;
std::map<std::string, double> stored;
// Only the addresses of these objects matter: each gives one distinct, non-null handle, and
// nothing reads their values.
int fake_usrp, fake_rx_streamer, fake_tx_streamer, fake_rx_metadata, fake_tx_metadata;
// Carries the outcome of the latest receive to uhd_rx_metadata_error_code, because the fake's
// metadata handle holds no data.
uhd_rx_metadata_error_code_t last_rx_error = UHD_RX_METADATA_ERROR_CODE_NONE;

// Turns the address of a placeholder int into an opaque UHD handle. The result must never be
// dereferenced as a T; the functions below ignore the handles they are given.
template <typename T>
T *handle_of(int &object)
{
    return reinterpret_cast<T *>(&object);
}

// Fixes the text form of a double at one decimal, so expected strings in tests are predictable:
// 48000 becomes "48000.0".
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Stores the value even when the recorder returns a failure. The key is the name alone, so a later
// set on another channel replaces the value; the channel appears only in the recorded text, as in
// "48000.0 0".
uhd_error set_value(const char *name, double value, size_t channel)
{
    stored[name] = value;
    return static_cast<uhd_error>(calls.record(name, number(value) + " " + std::to_string(channel)));
}

// A scripted value wins over the stored one and is looked up by the setter's name, not the
// getter's. With actual["uhd_usrp_set_rx_rate"] = 1e6, a driver that set 2e6 reads back 1e6. If
// neither exists, the map lookup yields 0.
uhd_error get_value(const char *name, const char *setter, size_t channel, double *out)
{
    const auto scripted = state.actual.find(setter);
    *out = scripted != state.actual.end() ? scripted->second : stored[setter];
    return static_cast<uhd_error>(calls.record(name, std::to_string(channel)));
}
}  // namespace

FakeCalls &fake_uhd_calls()
{
    return calls;
}

FakeUhd &fake_uhd()
{
    return state;
}

// Call this only while no receive is running: a blocked receive waits on release alone, so
// clearing that flag here would keep it spinning. The in_receive flag and the last receive error
// are left as they are, since each receive sets both itself.
void fake_uhd_reset()
{
    calls.reset();
    stored.clear();
    state.present = true;
    state.actual.clear();
    state.delivery = FakeUhd::Delivery::All;
    state.release = false;
    state.freed_during_receive = false;
    state.sent.clear();
}

extern "C" {

uhd_error uhd_set_thread_priority(float priority, bool realtime)
{
    return static_cast<uhd_error>(
        calls.record("uhd_set_thread_priority", number(priority) + (realtime ? " realtime" : "")));
}

// A scripted failure takes precedence over the absent device, which gives UHD_ERROR_KEY only when
// the recorded status is a success. On failure the caller's handle is not written.
uhd_error uhd_usrp_make(uhd_usrp_handle *h, const char *args)
{
    uhd_error status = static_cast<uhd_error>(calls.record("uhd_usrp_make", args));
    if (status == UHD_ERROR_NONE && !state.present)
        status = UHD_ERROR_KEY;
    if (status == UHD_ERROR_NONE)
        *h = handle_of<uhd_usrp>(fake_usrp);
    return status;
}

uhd_error uhd_usrp_free(uhd_usrp_handle *h)
{
    *h = nullptr;
    return static_cast<uhd_error>(calls.record("uhd_usrp_free"));
}

// Always gives the same text, cut to the caller's buffer by snprintf, and leaves no entry in the
// call record.
uhd_error uhd_get_last_error(char *text, size_t length)
{
    std::snprintf(text, length, "No devices found for ----->");
    return UHD_ERROR_NONE;
}

// Value and mask are recorded in hexadecimal, so a value of 16 with a mask of 255 reads "0x10
// 0xff" after the bank and attribute.
uhd_error uhd_usrp_set_gpio_attr(uhd_usrp_handle, const char *bank, const char *attr, uint32_t value, uint32_t mask,
                                 size_t mboard)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %s 0x%x 0x%x %zu", bank, attr, value, mask, mboard);
    return static_cast<uhd_error>(calls.record("uhd_usrp_set_gpio_attr", text));
}

uhd_error uhd_usrp_set_rx_rate(uhd_usrp_handle, double rate, size_t chan)
{
    return set_value("uhd_usrp_set_rx_rate", rate, chan);
}
uhd_error uhd_usrp_get_rx_rate(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_rx_rate", "uhd_usrp_set_rx_rate", chan, out);
}
uhd_error uhd_usrp_set_tx_rate(uhd_usrp_handle, double rate, size_t chan)
{
    return set_value("uhd_usrp_set_tx_rate", rate, chan);
}
uhd_error uhd_usrp_get_tx_rate(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_tx_rate", "uhd_usrp_set_tx_rate", chan, out);
}
uhd_error uhd_usrp_set_rx_bandwidth(uhd_usrp_handle, double value, size_t chan)
{
    return set_value("uhd_usrp_set_rx_bandwidth", value, chan);
}
uhd_error uhd_usrp_get_rx_bandwidth(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_rx_bandwidth", "uhd_usrp_set_rx_bandwidth", chan, out);
}
uhd_error uhd_usrp_set_tx_bandwidth(uhd_usrp_handle, double value, size_t chan)
{
    return set_value("uhd_usrp_set_tx_bandwidth", value, chan);
}
uhd_error uhd_usrp_get_tx_bandwidth(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_tx_bandwidth", "uhd_usrp_set_tx_bandwidth", chan, out);
}
// A non-empty stage name is recorded and stored under a separate "(stage)" key, so setting a
// single stage does not change what uhd_usrp_get_rx_gain reads back. The name must not be null, as
// its first character is read.
uhd_error uhd_usrp_set_rx_gain(uhd_usrp_handle, double gain, size_t chan, const char *name)
{
    return set_value(*name ? "uhd_usrp_set_rx_gain(stage)" : "uhd_usrp_set_rx_gain", gain, chan);
}
uhd_error uhd_usrp_get_rx_gain(uhd_usrp_handle, size_t chan, const char *, double *out)
{
    return get_value("uhd_usrp_get_rx_gain", "uhd_usrp_set_rx_gain", chan, out);
}
uhd_error uhd_usrp_set_tx_gain(uhd_usrp_handle, double gain, size_t chan, const char *name)
{
    return set_value(*name ? "uhd_usrp_set_tx_gain(stage)" : "uhd_usrp_set_tx_gain", gain, chan);
}
uhd_error uhd_usrp_get_tx_gain(uhd_usrp_handle, size_t chan, const char *, double *out)
{
    return get_value("uhd_usrp_get_tx_gain", "uhd_usrp_set_tx_gain", chan, out);
}
// Only a request with both policies automatic counts as a plain tune. Any other is stored under
// the "(manual)" name, so uhd_usrp_get_rx_freq does not see it and a test can tell the two apart
// by name.
uhd_error uhd_usrp_set_rx_freq(uhd_usrp_handle, uhd_tune_request_t *request, size_t chan, uhd_tune_result_t *)
{
    const bool automatic = request->rf_freq_policy == UHD_TUNE_REQUEST_POLICY_AUTO
                           && request->dsp_freq_policy == UHD_TUNE_REQUEST_POLICY_AUTO;
    return set_value(automatic ? "uhd_usrp_set_rx_freq" : "uhd_usrp_set_rx_freq(manual)", request->target_freq, chan);
}
uhd_error uhd_usrp_get_rx_freq(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_rx_freq", "uhd_usrp_set_rx_freq", chan, out);
}
uhd_error uhd_usrp_set_tx_freq(uhd_usrp_handle, uhd_tune_request_t *request, size_t chan, uhd_tune_result_t *)
{
    return set_value("uhd_usrp_set_tx_freq", request->target_freq, chan);
}
uhd_error uhd_usrp_get_tx_freq(uhd_usrp_handle, size_t chan, double *out)
{
    return get_value("uhd_usrp_get_tx_freq", "uhd_usrp_set_tx_freq", chan, out);
}
uhd_error uhd_usrp_set_rx_agc(uhd_usrp_handle, bool enable, size_t chan)
{
    return static_cast<uhd_error>(calls.record("uhd_usrp_set_rx_agc", std::to_string(enable) + " " + std::to_string(chan)));
}
// The call is recorded before the name is judged, so a refused antenna still shows up in the
// record. An unknown name gives UHD_ERROR_LOOKUP whatever status was scripted.
uhd_error uhd_usrp_set_rx_antenna(uhd_usrp_handle, const char *name, size_t chan)
{
    const bool known = std::strcmp(name, "RX2") == 0 || std::strcmp(name, "TX/RX") == 0;
    const uhd_error status = static_cast<uhd_error>(calls.record("uhd_usrp_set_rx_antenna", name + std::string(" ") + std::to_string(chan)));
    return known ? status : UHD_ERROR_LOOKUP;
}
uhd_error uhd_usrp_set_tx_antenna(uhd_usrp_handle, const char *name, size_t chan)
{
    return static_cast<uhd_error>(calls.record("uhd_usrp_set_tx_antenna", name + std::string(" ") + std::to_string(chan)));
}

uhd_error uhd_rx_streamer_make(uhd_rx_streamer_handle *h)
{
    *h = handle_of<uhd_rx_streamer>(fake_rx_streamer);
    return static_cast<uhd_error>(calls.record("uhd_rx_streamer_make"));
}
// Freeing while another thread is inside uhd_rx_streamer_recv sets a flag that the test can check
// afterwards, instead of depending on a crash to reveal it.
uhd_error uhd_rx_streamer_free(uhd_rx_streamer_handle *h)
{
    if (state.in_receive)
        state.freed_during_receive = true;
    *h = nullptr;
    return static_cast<uhd_error>(calls.record("uhd_rx_streamer_free"));
}
uhd_error uhd_rx_metadata_make(uhd_rx_metadata_handle *h)
{
    *h = handle_of<uhd_rx_metadata_t>(fake_rx_metadata);
    return static_cast<uhd_error>(calls.record("uhd_rx_metadata_make"));
}
uhd_error uhd_rx_metadata_free(uhd_rx_metadata_handle *h)
{
    *h = nullptr;
    return static_cast<uhd_error>(calls.record("uhd_rx_metadata_free"));
}
// Only the first channel is recorded, so channel_list needs at least one entry even though
// n_channels is recorded as given.
uhd_error uhd_usrp_get_rx_stream(uhd_usrp_handle, uhd_stream_args_t *args, uhd_rx_streamer_handle)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %zu %d", args->cpu_format, args->otw_format, args->channel_list[0],
                  args->n_channels);
    return static_cast<uhd_error>(calls.record("uhd_usrp_get_rx_stream", text));
}
uhd_error uhd_rx_streamer_max_num_samps(uhd_rx_streamer_handle, size_t *out)
{
    *out = 2040;
    return static_cast<uhd_error>(calls.record("uhd_rx_streamer_max_num_samps"));
}
// UHD's stream modes have character codes as values, so %c records a letter: starting a continuous
// stream at once with no sample count gives "a 0 now".
uhd_error uhd_rx_streamer_issue_stream_cmd(uhd_rx_streamer_handle, const uhd_stream_cmd_t *command)
{
    char text[128];
    std::snprintf(text, sizeof text, "%c %zu %s", static_cast<char>(command->stream_mode), command->num_samps,
                  command->stream_now ? "now" : "later");
    return static_cast<uhd_error>(calls.record("uhd_rx_streamer_issue_stream_cmd", text));
}
// Sample k of each call is (k, -k), restarting at 0 every time, so the buffer must hold 2 * count
// floats. A time-out is not reported in the returned status but through the metadata error code,
// with zero samples received. A scripted failure status does not stop the samples from being
// written.
uhd_error uhd_rx_streamer_recv(uhd_rx_streamer_handle, void **buffers, size_t count, uhd_rx_metadata_handle *,
                               double timeout, bool one_packet, size_t *received)
{
    state.in_receive = true;
    char text[128];
    std::snprintf(text, sizeof text, "%zu %.1f %s", count, timeout, one_packet ? "one" : "many");
    const uhd_error status = static_cast<uhd_error>(calls.record("uhd_rx_streamer_recv", text));
    *received = 0;
    last_rx_error = UHD_RX_METADATA_ERROR_CODE_NONE;
    // The wait happens with in_receive set, which gives the test a window to try stopping or
    // freeing. Once released, this mode falls into the else branch below and ends as a time-out.
    // The release flag stays set, so later receives do not block until a reset.
    if (state.delivery == FakeUhd::Delivery::Blocked)
        while (!state.release)
            std::this_thread::yield();
    if (state.delivery == FakeUhd::Delivery::All) {
        auto *out = static_cast<float *>(buffers[0]);
        for (size_t k = 0; k < count; ++k) {
            out[2 * k] = static_cast<float>(k);
            out[2 * k + 1] = -static_cast<float>(k);
        }
        *received = count;
    } else {
        last_rx_error = UHD_RX_METADATA_ERROR_CODE_TIMEOUT;
    }
    state.in_receive = false;
    return status;
}
// Reports what the latest receive left behind, whichever handle is passed, and is not recorded.
uhd_error uhd_rx_metadata_error_code(uhd_rx_metadata_handle, uhd_rx_metadata_error_code_t *out)
{
    *out = last_rx_error;
    return UHD_ERROR_NONE;
}
uhd_error uhd_rx_metadata_time_spec(uhd_rx_metadata_handle, int64_t *seconds, double *fraction)
{
    *seconds = 0;
    *fraction = 0;
    return UHD_ERROR_NONE;
}

uhd_error uhd_tx_streamer_make(uhd_tx_streamer_handle *h)
{
    *h = handle_of<uhd_tx_streamer>(fake_tx_streamer);
    return static_cast<uhd_error>(calls.record("uhd_tx_streamer_make"));
}
uhd_error uhd_tx_streamer_free(uhd_tx_streamer_handle *h)
{
    *h = nullptr;
    return static_cast<uhd_error>(calls.record("uhd_tx_streamer_free"));
}
// The recorded text lists has_time, seconds, fraction, start and end in that order, so an untimed
// first packet of a burst reads "0 0 0.0 1 0".
uhd_error uhd_tx_metadata_make(uhd_tx_metadata_handle *h, bool has_time, int64_t seconds, double fraction, bool start,
                               bool end)
{
    char text[128];
    std::snprintf(text, sizeof text, "%d %lld %.1f %d %d", has_time, static_cast<long long>(seconds), fraction, start,
                  end);
    *h = handle_of<uhd_tx_metadata_t>(fake_tx_metadata);
    return static_cast<uhd_error>(calls.record("uhd_tx_metadata_make", text));
}
uhd_error uhd_tx_metadata_free(uhd_tx_metadata_handle *h)
{
    *h = nullptr;
    return static_cast<uhd_error>(calls.record("uhd_tx_metadata_free"));
}
uhd_error uhd_usrp_get_tx_stream(uhd_usrp_handle, uhd_stream_args_t *args, uhd_tx_streamer_handle)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %zu %d", args->cpu_format, args->otw_format, args->channel_list[0],
                  args->n_channels);
    return static_cast<uhd_error>(calls.record("uhd_usrp_get_tx_stream", text));
}
// Appends 2 * count floats to what earlier sends left, so a test sees one continuous stream across
// calls. All samples count as sent, even when the scripted status is a failure.
uhd_error uhd_tx_streamer_send(uhd_tx_streamer_handle, const void **buffers, size_t count, uhd_tx_metadata_handle *,
                               double timeout, size_t *sent)
{
    const uhd_error status =
        static_cast<uhd_error>(calls.record("uhd_tx_streamer_send", std::to_string(count) + " " + number(timeout)));
    const auto *in = static_cast<const float *>(buffers[0]);
    state.sent.insert(state.sent.end(), in, in + 2 * count);
    *sent = count;
    return status;
}

}  // extern "C"
