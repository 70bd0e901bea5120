/*
 * Defines LimeSuite's C functions over a call record and a FakeLime that tests adjust. Settings
 * become argument text that leads with the direction where one is recorded, and queries answer
 * fixed values, apart from the NCO table, which is kept and handed back. Receive produces a
 * running count of samples in the amount the delivery mode allows, and send collects what it is
 * given. Receive also marks when it is running, so that destroying a stream in the middle of it is
 * noticed.
 */
#include "fake_lime.h"

#include <lime/LMS7002M_parameters.h>
#include <lime/LimeSuite.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {
FakeCalls calls;
FakeLime state;
int fake_board;
// Handed out by address, so it has to live as long as a driver may look at it.
lms_dev_info_t info = {"FakeLime", "none", "1", "2", "3", 42, "4", "FakeBoard"};

lms_device_t *board_handle()
{
    return reinterpret_cast<lms_device_t *>(&fake_board);
}

// Transmit on channel 1 gives "tx 1", the prefix used by most of the setting records.
std::string side(bool tx, size_t channel)
{
    return std::string(tx ? "tx " : "rx ") + std::to_string(channel);
}

// Fixed to one decimal, so expected texts are easy to write: 30e6 becomes "30000000.0".
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
}  // namespace

FakeCalls &fake_lime_calls()
{
    return calls;
}

FakeLime &fake_lime()
{
    return state;
}

// Fields are set one by one, so a new field in FakeLime needs its own line here. in_receive is
// left out because LMS_RecvStream clears it before it returns.
void fake_lime_reset()
{
    calls.reset();
    state.boards = 1;
    state.delivery = FakeLime::Delivery::All;
    state.next_sample = 0;
    state.destroyed_during_receive = false;
    state.sent.clear();
    std::memset(state.nco, 0, sizeof state.nco);
}

extern "C" {

int LMS_GetDeviceList(lms_info_str_t *list)
{
    // A null list asks only for the number of boards, and the record tells the two uses apart.
    const int status = calls.record("LMS_GetDeviceList", list ? "list" : "count");
    if (status != 0)
        return status;
    // The caller's list needs room for state.boards entries. With 2 boards it gets "fake-0" and
    // "fake-1", and the call returns 2.
    if (list)
        for (int k = 0; k < state.boards; ++k)
            std::snprintf(list[k], sizeof(lms_info_str_t), "fake-%d", k);
    return state.boards;
}

int LMS_Open(lms_device_t **device, const lms_info_str_t name, void *)
{
    // Does not look at state.boards: an open fails only when a status is scripted for it.
    const int status = calls.record("LMS_Open", name);
    *device = status == 0 ? board_handle() : nullptr;
    return status;
}

int LMS_Close(lms_device_t *)
{
    return calls.record("LMS_Close");
}

int LMS_Init(lms_device_t *)
{
    return calls.record("LMS_Init");
}

int LMS_EnableChannel(lms_device_t *, bool tx, size_t channel, bool enabled)
{
    return calls.record("LMS_EnableChannel", side(tx, channel) + (enabled ? " on" : " off"));
}

const char *LMS_GetLibraryVersion(void)
{
    return "fake";
}

const char *LMS_GetLastErrorMessage(void)
{
    return "fake error";
}

const lms_dev_info_t *LMS_GetDeviceInfo(lms_device_t *)
{
    return &info;
}

int LMS_GetLOFrequencyRange(lms_device_t *, bool, lms_range_t *range)
{
    *range = {30e6, 3.8e9, 1};
    return calls.record("LMS_GetLOFrequencyRange");
}

int LMS_WriteFPGAReg(lms_device_t *, uint32_t address, uint16_t value)
{
    return calls.record("LMS_WriteFPGAReg", std::to_string(address) + " " + std::to_string(value));
}

int LMS_WriteParam(lms_device_t *, struct LMS7Parameter param, uint16_t value)
{
    // Only the parameter's name is recorded, not its register address or bits.
    return calls.record("LMS_WriteParam", std::string(param.name) + " " + std::to_string(value));
}

int LMS_GetNCOFrequency(lms_device_t *, bool tx, size_t channel, float_type *table, float_type *phase)
{
    // Copies the whole table, so the caller's must be at least as long as state.nco. One table
    // serves both directions and all channels, so a value set for transmit is also read back for
    // receive.
    std::memcpy(table, state.nco, sizeof state.nco);
    *phase = 0;
    // The direction is part of the recorded name here, so a test can script a failure for receive
    // and leave transmit working.
    return calls.record(tx ? "LMS_GetNCOFrequency tx" : "LMS_GetNCOFrequency rx", std::to_string(channel));
}

int LMS_SetNCOFrequency(lms_device_t *, bool tx, size_t channel, const float_type *table, float_type phase)
{
    std::memcpy(state.nco, table, sizeof state.nco);
    // The whole table is stored, but only its first frequency and the phase reach the record.
    return calls.record("LMS_SetNCOFrequency", side(tx, channel) + " " + number(table[0]) + " " + number(phase));
}

int LMS_GetNCOIndex(lms_device_t *, bool tx, size_t channel)
{
    calls.record("LMS_GetNCOIndex", side(tx, channel));
    // Index 0 is the answer whatever LMS_SetNCOIndex was given.
    return 0;
}

int LMS_SetNCOIndex(lms_device_t *, bool tx, size_t channel, int index, bool downconvert)
{
    return calls.record("LMS_SetNCOIndex",
                        side(tx, channel) + " " + std::to_string(index) + (downconvert ? " down" : " up"));
}

int LMS_SetLOFrequency(lms_device_t *, bool tx, size_t channel, float_type frequency)
{
    return calls.record("LMS_SetLOFrequency", side(tx, channel) + " " + number(frequency));
}

int LMS_SetSampleRateDir(lms_device_t *, bool tx, float_type rate, size_t oversample)
{
    return calls.record("LMS_SetSampleRateDir",
                        std::string(tx ? "tx " : "rx ") + number(rate) + " " + std::to_string(oversample));
}

int LMS_SetLPFBW(lms_device_t *, bool tx, size_t channel, float_type bandwidth)
{
    return calls.record("LMS_SetLPFBW", side(tx, channel) + " " + number(bandwidth));
}

int LMS_SetGaindB(lms_device_t *, bool tx, size_t channel, unsigned gain)
{
    return calls.record("LMS_SetGaindB", side(tx, channel) + " " + std::to_string(gain));
}

int LMS_SetAntenna(lms_device_t *, bool tx, size_t channel, size_t port)
{
    return calls.record("LMS_SetAntenna", side(tx, channel) + " " + std::to_string(port));
}

int LMS_GPIODirWrite(lms_device_t *, const uint8_t *buffer, size_t length)
{
    // Reads only the first byte, so the buffer must hold at least one; the length is recorded as
    // passed.
    return calls.record("LMS_GPIODirWrite", std::to_string(buffer[0]) + " " + std::to_string(length));
}

int LMS_GPIODirRead(lms_device_t *, uint8_t *buffer, size_t)
{
    // Reports the low four pins as outputs and the next four as inputs. Only this first byte is
    // written, whatever length the caller passed.
    buffer[0] = 0x0F;
    return calls.record("LMS_GPIODirRead");
}

int LMS_GPIOWrite(lms_device_t *, const uint8_t *buffer, size_t length)
{
    return calls.record("LMS_GPIOWrite", std::to_string(buffer[0]) + " " + std::to_string(length));
}

int LMS_GetChipTemperature(lms_device_t *, size_t chip, float_type *temperature)
{
    *temperature = 41.5;
    return calls.record("LMS_GetChipTemperature", std::to_string(chip));
}

int LMS_SetupStream(lms_device_t *, lms_stream_t *stream)
{
    // A receive stream on channel 0 with a FIFO of 4096 and a balance of 0.5 reads "rx 0 4096
    // 0.5". The sample format is not recorded, though receive and send below treat samples as
    // pairs of floats.
    return calls.record("LMS_SetupStream", std::string(stream->isTx ? "tx " : "rx ") + std::to_string(stream->channel)
                                               + " " + std::to_string(stream->fifoSize) + " "
                                               + number(stream->throughputVsLatency));
}

int LMS_DestroyStream(lms_device_t *, lms_stream_t *)
{
    // Stays set until a reset, so a test can check it after its threads have finished.
    if (state.in_receive)
        state.destroyed_during_receive = true;
    return calls.record("LMS_DestroyStream");
}

int LMS_StartStream(lms_stream_t *)
{
    return calls.record("LMS_StartStream");
}

int LMS_StopStream(lms_stream_t *)
{
    return calls.record("LMS_StopStream");
}

int LMS_RecvStream(lms_stream_t *, void *samples, size_t count, lms_stream_meta_t *, unsigned timeout_ms)
{
    // Raised before the call is recorded and lowered at the single exit, so it covers the whole
    // receive, stalled time included.
    state.in_receive = true;
    const int status = calls.record("LMS_RecvStream", std::to_string(count) + " " + std::to_string(timeout_ms));
    int delivered = 0;
    if (status != 0) {
        // The scripted status takes the place of the sample count, so -1 reaches the driver as a
        // failed receive.
        delivered = status;
    } else if (state.delivery == FakeLime::Delivery::Stalled) {
        // Uses up the caller's whole timeout and then delivers 0 samples, without an error.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    } else {
        // Half rounds down: a request for 1023 delivers 511, and the rest of the buffer is left
        // untouched.
        delivered = static_cast<int>(state.delivery == FakeLime::Delivery::Half ? count / 2 : count);
        auto *out = static_cast<float *>(samples);
        // The count runs on across calls: two receives of 4 give 0 to 3 and then 4 to 7, so a lost
        // or repeated block shows up in the values.
        for (int k = 0; k < delivered; ++k, ++state.next_sample) {
            out[2 * k] = static_cast<float>(state.next_sample);
            // Q is the negative of I, so swapped halves of a sample are noticed.
            out[2 * k + 1] = -static_cast<float>(state.next_sample);
        }
    }
    state.in_receive = false;
    return delivered;
}

int LMS_SendStream(lms_stream_t *, const void *samples, size_t count, const lms_stream_meta_t *meta,
                   unsigned timeout_ms)
{
    // Reads meta, which must not be null. A send that waits for its timestamp is marked, as in
    // "1024 100 timed".
    const int status = calls.record("LMS_SendStream", std::to_string(count) + " " + std::to_string(timeout_ms)
                                                          + (meta->waitForTimestamp ? " timed" : ""));
    if (status != 0)
        return status;
    const auto *in = static_cast<const float *>(samples);
    // Two floats for each sample, added after those of earlier sends; a send scripted to fail has
    // returned already and adds nothing.
    state.sent.insert(state.sent.end(), in, in + 2 * count);
    // Accepts the full count, so a partial send is never simulated.
    return static_cast<int>(count);
}

}  // extern "C"
