#include "radio/drivers/hermes_frames.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr uint8_t kSync = 0x7F;
constexpr int kFirstSubframe = 8;
constexpr int kSecondSubframe = 520;
constexpr int kSampleArea = 8;   // offset of the samples in a subframe
constexpr int kAreaBytes = 504;
constexpr float kRxScale = 8388607.0f;
constexpr double kTxScale = 32767.0;

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t bytes32(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4)
{
    return uint32_t(c1) << 24 | uint32_t(c2) << 16 | uint32_t(c3) << 8 | c4;
}

bool synced(const uint8_t *p) { return p[0] == kSync && p[1] == kSync && p[2] == kSync; }

void put_subframe_head(uint8_t *subframe, uint8_t c0, uint32_t value)
{
    subframe[0] = subframe[1] = subframe[2] = kSync;
    subframe[3] = c0;
    put32(subframe + 4, value);
}

void put_tx_area(uint8_t *area, const sdrio_sample *samples, int count)
{
    for (int n = 0; n < count; ++n) {
        uint8_t *s = area + 8 * n;  // left, right audio stay 0
        const int16_t i = hermes_tx_component(samples[n].i);
        const int16_t q = hermes_tx_component(samples[n].q);
        s[4] = uint8_t(uint16_t(i) >> 8);
        s[5] = uint8_t(i);
        s[6] = uint8_t(uint16_t(q) >> 8);
        s[7] = uint8_t(q);
    }
}

float rx_component(const uint8_t *p)
{
    int32_t v = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8) >> 8;
    return float(v) / kRxScale;
}

void decode_status_block(const uint8_t *c, hermes_status &status, bool second)
{
    const uint16_t high = uint16_t(c[1] << 8 | c[2]);
    const uint16_t low = uint16_t(c[3] << 8 | c[4]);
    switch (c[0] & 0xF8) {
    case 0x08: status.ain[4] = high; status.ain[0] = low; break;
    case 0x10: status.ain[1] = high; status.ain[2] = low; break;
    case 0x18: status.ain[3] = high; status.ain[5] = low; break;
    default: break;
    }
    if (second)
        status.bits = c[0] & 0x07;
}

uint32_t address_or_all_ones(const char *text)
{
    in_addr a{};
    if (text == nullptr || inet_pton(AF_INET, text, &a) != 1)
        return 0xFFFFFFFFu;
    return ntohl(a.s_addr);
}

}  // namespace

hermes_control hermes_control_at_open()
{
    return hermes_control{0, 0xE4, 0x02, 0x00, 0x00, 0x0C, 0x7C, 0x00, 0x00};
}

uint8_t hermes_rate_code(double rate)
{
    if (rate == 96000.0)
        return 1;
    if (rate == 192000.0)
        return 2;
    if (rate == 384000.0)
        return 3;
    return 0;
}

uint8_t hermes_gain_step(double gain_db)
{
    if (gain_db < 25.0)
        return 0;
    if (gain_db < 50.0)
        return 1;
    if (gain_db < 75.0)
        return 2;
    return 3;
}

uint8_t hermes_drive_level(double gain_db)
{
    if (!(gain_db > 0.0))  // also NaN
        return 0;
    return uint8_t(int(std::min(gain_db, 100.0) * 2.55));
}

void hermes_apply_filter(hermes_control &control, int filter)
{
    control.open_collector = uint8_t(filter << 1);
    control.drive_c3 = uint8_t(filter | 0x40);
    control.drive_c4 = uint8_t(filter | 0x40);
}

uint32_t hermes_config_value(const hermes_control &control)
{
    return bytes32(control.base | control.rate_code, control.open_collector, control.gain_step,
                   control.receivers);
}

uint32_t hermes_drive_value(uint8_t drive_level, const hermes_control &control)
{
    return bytes32(drive_level, control.drive_c2, control.drive_c3, control.drive_c4);
}

uint32_t hermes_preamp_value(int board_type)
{
    return board_type == 6 ? bytes32(0x63, 0x17, 0x00, 0x20) : bytes32(0x03, 0x00, 0x00, 0x00);
}

hermes_command hermes_round_command(int step, const hermes_control &control, uint32_t rx_frequency,
                                    uint32_t tx_frequency, double tx_gain_db)
{
    switch (step) {
    case 0: return {HERMES_SET_CONFIG, hermes_config_value(control)};
    case 1: return {HERMES_VFO_FREQ_TX1, tx_frequency};
    case 2: return {0x04, rx_frequency};
    case 3: return {0x06, rx_frequency};
    case 4: return {HERMES_ADC_ASSIGN, 0};
    case 5: return {0x06, rx_frequency};
    case 6: return {0x08, rx_frequency};
    case 7: return {0x0A, rx_frequency};
    case 8: return {0x0C, rx_frequency};
    case 9: return {0x0E, rx_frequency};
    case 10: return {HERMES_DRIVE_PA_LEVELS, hermes_drive_value(hermes_drive_level(tx_gain_db), control)};
    case 11: return {HERMES_PREAMP_CTRL, bytes32(0x40, 0x10, 0x99, 0x5F)};
    case 12: return {0x16, bytes32(0x00, 0x00, 0x50, 0x32)};
    case 13: return {0x1E, bytes32(0x00, 0x32, 0x14, 0x00)};
    case 14: return {0x20, bytes32(0x7D, 0x02, 0x32, 0x00)};
    case 15: return {0x22, bytes32(0x19, 0x00, 0x64, 0x00)};
    default: return {0x24, bytes32(0x80, 0x00, 0x00, 0x00)};
    }
}

const char *hermes_command_name(uint8_t c0)
{
    static const char *const names[] = {
        "SET_CONFIG",   "VFO_FREQ_TX1",   "VFO_FREQ_RX1", "VFO_FREQ_RX2", "VFO_FREQ_RX3",
        "VFO_FREQ_RX4", "VFO_FREQ_RX5",   "VFO_FREQ_RX6", "VFO_FREQ_RX7", "DRIVE_PA_LEVELS",
        "PREAMP_CTRL",  "STEP_ATTN_CTRL", "ALEX3_CTRL",   "ALEX4_CTRL",   "ADC_ASSIGN",
        "CW_CTRL_1",    "CW_CTRL_2",      "EER_PWM_CTRL", "BPF2_CTRL",
    };
    const int index = (c0 & 0xFE) / 2;
    if (c0 == 0x2E || c0 == 0x2F)
        return "TXBUF_LATENCY";
    return index < int(std::size(names)) ? names[index] : "UNKNOWN";
}

void hermes_build_discovery_request(uint8_t out[kHermesDiscoveryRequestSize])
{
    std::memset(out, 0, kHermesDiscoveryRequestSize);
    out[0] = 0xEF;
    out[1] = 0xFE;
    out[2] = 0x02;
}

void hermes_build_start_stop(uint8_t out[kHermesStartStopSize], bool start)
{
    std::memset(out, 0, kHermesStartStopSize);
    out[0] = 0xEF;
    out[1] = 0xFE;
    out[2] = 0x04;
    out[3] = start ? 0x01 : 0x00;
}

bool hermes_parse_discovery_reply(const uint8_t *data, int length, hermes_discovery_reply *reply)
{
    if (length != kHermesDiscoveryReplySize || data[0] != 0xEF || data[1] != 0xFE ||
        (data[2] != 0x02 && data[2] != 0x03))
        return false;
    std::memcpy(reply->mac, data + 3, 6);
    reply->code_version = data[9];
    reply->board_type = data[10];
    reply->receivers = data[19] + 1;
    return true;
}

int16_t hermes_tx_component(float value)
{
    if (std::isnan(value))
        return 0;
    const double v = std::clamp(double(value) * kTxScale, -kTxScale, kTxScale);
    return int16_t(v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

void hermes_build_frame(uint8_t out[kHermesFrameSize], uint32_t sequence, const hermes_control &control,
                        uint8_t command_c0, uint32_t value, const sdrio_sample *samples, int count)
{
    std::memset(out, 0, kHermesFrameSize);
    out[0] = 0xEF;
    out[1] = 0xFE;
    out[2] = 0x01;
    out[3] = 0x02;
    put32(out + 4, sequence);
    put_subframe_head(out + kFirstSubframe, control.mox, hermes_config_value(control));
    put_subframe_head(out + kSecondSubframe, uint8_t(command_c0 | control.mox), value);
    count = std::clamp(count, 0, kHermesTxSamplesPerFrame);
    if (samples == nullptr)
        return;
    const int first = std::min(count, kHermesTxSamplesPerArea);
    put_tx_area(out + kFirstSubframe + kSampleArea, samples, first);
    put_tx_area(out + kSecondSubframe + kSampleArea, samples + first, count - first);
}

bool hermes_frame_taken(const uint8_t *data, int length)
{
    return length == kHermesFrameSize && data[0] == 0xEF && data[1] == 0xFE && data[2] == 0x01 &&
           synced(data + kFirstSubframe) && synced(data + kSecondSubframe);
}

uint8_t hermes_frame_endpoint(const uint8_t *frame) { return frame[3]; }

uint32_t hermes_frame_sequence(const uint8_t *frame) { return get32(frame + 4); }

void hermes_decode_status(const uint8_t *frame, hermes_status &status)
{
    decode_status_block(frame + kFirstSubframe + 3, status, false);
    decode_status_block(frame + kSecondSubframe + 3, status, true);
}

int hermes_decode_rx_samples(const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2)
{
    constexpr int group_bytes = 6 * kHermesReceivers + 2;
    int n = 0;
    for (int subframe : {kFirstSubframe, kSecondSubframe}) {
        const uint8_t *area = frame + subframe + kSampleArea;
        for (int g = 0; g < kHermesRxGroupsPerArea; ++g, ++n) {
            const uint8_t *group = area + g * group_bytes;
            rx1[n] = {rx_component(group), rx_component(group + 3)};
            rx2[n] = {rx_component(group + 6), rx_component(group + 9)};
        }
    }
    static_assert(kHermesRxGroupsPerArea * group_bytes <= kAreaBytes);
    return n;
}

double hermes_temperature(uint16_t ain5)
{
    return (double(ain5) / 4096.0 * 3.26 - 0.5) / 0.01;
}

uint32_t hermes_discovery_target(int index, const char *local, const char *mask)
{
    const uint32_t l = address_or_all_ones(local);
    const uint32_t m = address_or_all_ones(mask);
    switch (index) {
    case 1: return (l & m) | ~m;
    case 2: return l | 0xFFFFu;
    default: return 0xFFFFFFFFu;
    }
}
