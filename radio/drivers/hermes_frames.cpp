/*
 * Translates between the driver's values and the bytes of the radio's protocol, without touching a
 * socket or keeping stream state. Going out, gains, antennas, frequencies and rates become fields
 * of a control image, the register functions pack that image into 32-bit values, and
 * hermes_build_frame puts two of them and the transmit samples into a frame. Coming in,
 * hermes_frame_taken must accept a frame before its sequence, status or samples are read, since
 * the decoders check nothing themselves. Discovery and START/STOP datagrams are built and parsed
 * here too.
 */
#include "radio/drivers/hermes_frames.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "wdsp/common/cpu_features.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <iterator>

namespace {

constexpr uint8_t kSync = 0x7F;
constexpr int kFirstSubframe = 8;
// A subframe is 8 bytes of head and 504 of samples, so the second starts at 8 + 512 = 520.
constexpr int kSecondSubframe = 520;
constexpr int kSampleArea = 8;   // offset of the samples in a subframe
constexpr int kAreaBytes = 504;
// The largest positive 24-bit value, 2^23 - 1, so full scale reads as 1.0 and the most negative
// value falls a hair below -1.0.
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

// Three sync bytes, the register's address byte and four value bytes fill the 8 bytes ahead of the
// samples.
void put_subframe_head(uint8_t *subframe, uint8_t c0, uint32_t value)
{
    subframe[0] = subframe[1] = subframe[2] = kSync;
    subframe[3] = c0;
    put32(subframe + 4, value);
}

// Writes only the last four bytes of each 8-byte slot and relies on hermes_build_frame having
// zeroed the others.
void put_tx_area(uint8_t *area, const sdrio_sample *samples, int count)
{
    for (int n = 0; n < count; ++n) {
        uint8_t *s = area + 8 * n;  // left, right audio stay 0; then Q, I
        const int16_t q = hermes_tx_component(samples[n].q);
        // Components go out with the high byte first: -2 becomes FF FE.
        const int16_t i = hermes_tx_component(samples[n].i);
        s[4] = uint8_t(uint16_t(q) >> 8);
        s[5] = uint8_t(q);
        s[6] = uint8_t(uint16_t(i) >> 8);
        s[7] = uint8_t(i);
    }
}

// A 24-bit big-endian sample read as the top of four bytes (the fourth,
// the next field's, is shifted out): one load instead of three.
float rx_component(const uint8_t *p)
{
    // Copied with memcpy because p has no particular alignment.
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    // The shift to the right brings the sign down with it: the bytes FF FF FE and any fourth byte
    // give -2.
    return float(int32_t(__builtin_bswap32(word)) >> 8) / kRxScale;
}

// The upper five bits of the first byte say which pair of analog readings the block carries, the
// lower three are status bits. A block with another number leaves the readings as they were, so
// the caller's status has to persist from frame to frame to hold all six.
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

}  // namespace

hermes_control hermes_control_at_open()
{
    hermes_control c{};
    // The two low bits of this value and of the receivers byte are clear, because the rate code
    // and the antenna relay are ORed into them by hermes_config_value.
    c.base = 0xE4;
    c.rate_code = 0x02;
    c.receivers = 0x0C;
    for (hermes_frontend &f : c.frontend)
        f = hermes_frontend_for_gain(kHermesNominalGainDb, false);
    return c;
}

// Turns a gain of 0 to 100 into a reduction from full gain and splits that between the
// preamplifier and the attenuators. From the nominal gain up, a dB of gain is a dB of reduction;
// below it, the attenuators' whole range is spread over the remaining scale.
hermes_frontend hermes_frontend_for_gain(double gain_db, bool alex_attenuator)
{
    // NaN becomes the nominal gain, since clamp would pass it on and lround has no meaningful
    // result for it.
    const double gain = std::isnan(gain_db) ? kHermesNominalGainDb : std::clamp(gain_db, 0.0, 100.0);
    const int full_attenuation = alex_attenuator ? 61 : 31;
    const int reduction =
        gain >= kHermesNominalGainDb
            ? int(std::min<long>(std::lround(100.0 - gain), kHermesPreampDb))
            : kHermesPreampDb +
                  int(std::lround(full_attenuation * (kHermesNominalGainDb - gain) / kHermesNominalGainDb));
    hermes_frontend f{};
    // Up to here the preamplifier stays on and the step attenuator does the fine work. At
    // kHermesPreampDb the preamplifier goes off instead, which counts as that many dB, so the
    // attenuator starts again from 0.
    if (reduction < kHermesPreampDb) {
        f.preamp = true;
        f.step_attenuator = uint8_t(reduction);
        return f;
    }
    const int rest = reduction - kHermesPreampDb;
    // The step attenuator reaches 31 dB, and what exceeds that is rounded up to 10 dB steps. A
    // rest of 32 gives (1 + 9) / 10 = 1 step and 22 dB; a rest of 61 gives 3 steps and 31 dB.
    if (alex_attenuator && rest > 31)
        f.alex_attenuator = uint8_t(std::min(3, (rest - 31 + 9) / 10));
    f.step_attenuator = uint8_t(std::min(31, rest - 10 * f.alex_attenuator));
    return f;
}

// The way back from hermes_frontend_for_gain: with the preamplifier off, 3 steps and 31 dB make
// kHermesPreampDb + 61.
int hermes_frontend_reduction_db(const hermes_frontend &frontend)
{
    return (frontend.preamp ? 0 : kHermesPreampDb) + 10 * frontend.alex_attenuator + frontend.step_attenuator;
}

namespace {

// The position in this table is the antenna index kept in the control image, so reordering it
// changes what stored indexes mean. Entry 0 is also the fallback for a bad index.
const hermes_antenna kAntennas[] = {
    {"ANT1", 0, 0, true}, {"ANT2", 1, 0, true}, {"ANT3", 2, 0, true},
    {"EXT1", 0, 1, false}, {"EXT2", 0, 2, false}, {"XVTR", 0, 3, false},
};

// Both tables below must stay in ascending order, because hermes_filters_for takes the first edge
// that fits.
struct FilterEdge {
    double below_hz;  // the filter serves frequencies below (high-pass) or up to (low-pass) this
    uint8_t bit;
};

// High-pass filters by the frequency they are chosen from.
const FilterEdge kHighPass[] = {
    {1.5e6, 0x20},  // bypass
    {6.5e6, 0x10},  // 1.5 MHz
    {9.5e6, 0x08},  // 6.5 MHz
    {13e6, 0x04},   // 9.5 MHz
    {20e6, 0x01},   // 13 MHz
    {50e6, 0x02},   // 20 MHz
};
constexpr uint8_t kSixMetreLna = 0x40;

// Low-pass filters by their upper edge.
const FilterEdge kLowPass[] = {
    {2.0e6, 0x08},    // 160 m
    {4.0e6, 0x04},    // 80 m
    {7.3e6, 0x02},    // 60/40 m
    {14.35e6, 0x01},  // 30/20 m
    {21.45e6, 0x40},  // 17/15 m
    {29.7e6, 0x20},   // 12/10 m
    {54e6, 0x10},     // 6 m
};

char folded(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Compares without regard to case, dashes or spaces in the given name, so "ant-1" matches "ANT1".
// The table's name must itself be in capitals and free of both characters. Both texts have to end
// together, so "ANT10" does not match.
bool same_name(const char *given, const char *name)
{
    for (;; ++given) {
        if (*given == '-' || *given == ' ')
            continue;
        if (folded(*given) != *name)
            return false;
        if (*name == '\0')
            return true;
        ++name;
    }
}

// Receiving on ANT2 and transmitting on ANT1 gives relay 1 while listening and 0 while keyed.
// Receiving on EXT1 leaves it at 0 throughout.
uint8_t relay_of(const hermes_control &c)
{
    const hermes_antenna &rx = hermes_antenna_at(c.rx_antenna);
    const hermes_antenna &tx = hermes_antenna_at(c.tx_antenna);
    // A receive-only input leaves the relay on the transmit antenna.
    return c.mox || rx.rx_input != 0 ? tx.relay : rx.relay;
}

}  // namespace

int hermes_antenna_index(const char *name)
{
    if (name == nullptr)
        return -1;
    for (int k = 0; k < int(std::size(kAntennas)); ++k)
        if (same_name(name, kAntennas[k].name))
            return k;
    return -1;
}

// A name the table knows wins. Otherwise the name's place in the configured list decides: the
// third configured name stands for ANT3, whatever it is called. This second comparison is exact,
// in case and spacing too.
int hermes_antenna_for(const char *name, const char *configured, int length)
{
    const int own = hermes_antenna_index(name);
    if (own >= 0 || name == nullptr || configured == nullptr)
        return own;
    char names[kMaxAntennaNames][kNameEntrySize];
    // Cut to the table's size so that the place found is a valid index.
    const int count = std::min(split_names(configured, length, names, kMaxAntennaNames), int(std::size(kAntennas)));
    for (int k = 0; k < count; ++k)
        if (std::strcmp(names[k], name) == 0)
            return k;
    return -1;
}

// An index out of range, including the -1 of a failed lookup, gives ANT1.
const hermes_antenna &hermes_antenna_at(int index)
{
    return kAntennas[index >= 0 && index < int(std::size(kAntennas)) ? index : 0];
}

// 7.1 MHz takes the high-pass entry below 9.5 MHz (0x08) and the low-pass entry up to 7.3 MHz
// (0x02).
hermes_filters hermes_filters_for(double hz)
{
    // These stand when no edge fits: from 50 MHz the amplifier bit replaces a high-pass filter,
    // and above 54 MHz the widest low-pass filter is kept.
    hermes_filters f{kSixMetreLna, kLowPass[std::size(kLowPass) - 1].bit};
    for (const FilterEdge &e : kHighPass)
        if (hz < e.below_hz) {
            f.high_pass = e.bit;
            break;
        }
    for (const FilterEdge &e : kLowPass)
        if (hz <= e.below_hz) {
            f.low_pass = e.bit;
            break;
        }
    return f;
}

double hermes_low_pass_edge(uint8_t low_pass_bit)
{
    for (const FilterEdge &e : kLowPass)
        if (e.bit == low_pass_bit)
            return e.below_hz;
    return 0.0;
}

bool hermes_board_has_two_adcs(int board_type)
{
    return board_type == 4 || board_type == 5 || board_type == 10;
}

// Only the exact rates match; 48000 and any other value give code 0.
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

int hermes_rate_of_code(uint8_t code)
{
    // The inverse of hermes_rate_code: code 3 gives 48000 << 3 = 384000. The mask keeps stray bits
    // from shifting further.
    return 48000 << (code & 0x03);
}

uint8_t hermes_drive_level(double gain_db)
{
    if (!(gain_db > 0.0))  // also NaN
        return 0;
    // The fraction is cut off, so a gain of 50 (127.5) gives level 127.
    return uint8_t(int(std::min(gain_db, 100.0) * 2.55));
}

bool hermes_frequency_value(double hz, uint32_t *value)
{
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. On false the caller's value is left untouched; otherwise the fraction of a hertz
    // is dropped.
    if (!(hz >= 0.0) || hz >= 4294967296.0)  // also NaN
        return false;
    *value = uint32_t(hz);
    return true;
}

uint32_t hermes_config_value(const hermes_control &c)
{
    const hermes_frontend &f = c.frontend[0];
    // The attenuator takes bits 0 and 1, the preamplifier bit 2 and the receive-only input the
    // bits from 5 up: XVTR with the preamplifier on is 0x60 | 0x04 = 0x64.
    const uint8_t c3 = uint8_t((f.alex_attenuator & 0x03) | (f.preamp ? 0x04 : 0x00) |
                               (hermes_antenna_at(c.rx_antenna).rx_input << 5));
    return bytes32(c.base | c.rate_code, c.open_collector, c3, uint8_t(c.receivers | relay_of(c)));
}

uint32_t hermes_drive_value(const hermes_control &c)
{
    // While keyed the filters follow the transmit frequency, so a split between two bands switches
    // them with each change of mox.
    const hermes_filters f = hermes_filters_for(double(c.mox ? c.tx_hz : c.rx_hz[0]));
    return bytes32(c.drive_level, kHermesDriveC2, f.high_pass, f.low_pass);
}

uint32_t hermes_preamp_value(const hermes_control &c)
{
    // One bit for each receiver: 1 for the first, 2 for the second.
    const uint8_t preamps = uint8_t((c.frontend[0].preamp ? 0x01 : 0) | (c.frontend[1].preamp ? 0x02 : 0));
    // The attenuation fills the five low bits under a constant bit 5, so 10 dB is 0x2A.
    const uint8_t attenuator = uint8_t(0x20 | (c.frontend[0].step_attenuator & 0x1F));
    if (c.board_type == 6)
        return bytes32(uint8_t(0x60 | preamps), 0x17, 0x00, attenuator);
    return bytes32(preamps, 0x00, 0x00, attenuator);
}

// Carries the second receiver's attenuation; the first one's travels in hermes_preamp_value.
uint32_t hermes_step_attenuator_value(const hermes_control &c)
{
    return bytes32(uint8_t(0x20 | (c.frontend[1].step_attenuator & 0x1F)), 0x00, 0x50, 0x32);
}

uint32_t hermes_adc_assign_value(const hermes_control &c)
{
    // Receiver 1 on ADC1; receiver 2 on ADC2 where the board has one.
    return bytes32(hermes_board_has_two_adcs(c.board_type) ? 0x04 : 0x00, 0x00, 0x00, 0x00);
}

// Values are computed from the control image at the moment of the call, so a changed setting
// reaches the radio when its step comes up. Any step without a case of its own sends the last
// register.
hermes_command hermes_round_command(int step, const hermes_control &c)
{
    switch (step) {
    case HERMES_STEP_CONFIG: return {HERMES_SET_CONFIG, hermes_config_value(c)};
    case HERMES_STEP_TX_FREQUENCY: return {HERMES_VFO_FREQ_TX1, c.tx_hz};
    case HERMES_STEP_RX1_FREQUENCY: return {HERMES_VFO_FREQ_RX1, c.rx_hz[0]};
    case HERMES_STEP_RX2_FREQUENCY: return {HERMES_VFO_FREQ_RX2, c.rx_hz[1]};
    case HERMES_STEP_ADC_ASSIGN: return {HERMES_ADC_ASSIGN, hermes_adc_assign_value(c)};
    case HERMES_STEP_DRIVE: return {HERMES_DRIVE_PA_LEVELS, hermes_drive_value(c)};
    case HERMES_STEP_PREAMP: return {HERMES_PREAMP_CTRL, hermes_preamp_value(c)};
    case HERMES_STEP_STEP_ATTENUATOR: return {HERMES_STEP_ATTN_CTRL, hermes_step_attenuator_value(c)};
    case HERMES_STEP_CW_1: return {HERMES_CW_CTRL_1, bytes32(0x00, 0x32, 0x14, 0x00)};
    case HERMES_STEP_CW_2: return {HERMES_CW_CTRL_2, bytes32(0x7D, 0x02, 0x32, 0x00)};
    case HERMES_STEP_EER_PWM: return {HERMES_EER_PWM_CTRL, bytes32(0x19, 0x00, 0x64, 0x00)};
    default: return {HERMES_BPF2_CTRL, bytes32(0x80, 0x00, 0x00, 0x00)};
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
    // Bit 0 of the address byte is the keyed flag, so it is dropped first: 0x12 and 0x13 both give
    // index 9, DRIVE_PA_LEVELS.
    const int index = (c0 & 0xFE) / 2;
    // Tested separately because its index, 23, lies beyond the 19 names of the table.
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

// The exact length is tested first, so no byte of a shorter datagram is read. The third byte tells
// a free radio (0x02) from a busy one (0x03), and the receiver count is sent less one: a 3 means
// four.
bool hermes_parse_discovery_reply(const uint8_t *data, int length, hermes_discovery_reply *reply)
{
    if (length != kHermesDiscoveryReplySize || data[0] != 0xEF || data[1] != 0xFE ||
        (data[2] != 0x02 && data[2] != 0x03))
        return false;
    std::memcpy(reply->mac, data + 3, 6);
    reply->code_version = data[9];
    reply->board_type = data[10];
    reply->receivers = data[19] + 1;
    reply->busy = data[2] == 0x03;
    return true;
}

int16_t hermes_tx_component(float value)
{
    if (std::isnan(value))
        return 0;
    // Clamped to the same size on both sides, so an overload or infinity flattens at 32767 or
    // -32767 instead of wrapping around.
    const double v = std::clamp(double(value) * kTxScale, -kTxScale, kTxScale);
    // Rounds halves away from zero, alike for both signs: 0.5 scales to 16383.5 and gives 16384,
    // -0.5 gives -16384.
    return int16_t(v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

// The configuration register goes into the first subframe of each frame and the chosen command
// into the second. The keyed flag is bit 0 of both address bytes.
void hermes_build_frame(uint8_t out[kHermesFrameSize], uint32_t sequence, const hermes_control &control,
                        uint8_t command_c0, uint32_t value, const sdrio_sample *samples, int count)
{
    // The zeros are relied on later: audio bytes and sample slots that are not filled go out as
    // silence.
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
    // The second area gets what the first cannot hold, and nothing when all samples fit into the
    // first.
    const int first = std::min(count, kHermesTxSamplesPerArea);
    put_tx_area(out + kFirstSubframe + kSampleArea, samples, first);
    put_tx_area(out + kSecondSubframe + kSampleArea, samples + first, count - first);
}

// Accepts a frame by its length, header and both sync marks. The endpoint is not tested here; a
// caller that cares reads it with hermes_frame_endpoint.
bool hermes_frame_taken(const uint8_t *data, int length)
{
    return length == kHermesFrameSize && data[0] == 0xEF && data[1] == 0xFE && data[2] == 0x01 &&
           synced(data + kFirstSubframe) && synced(data + kSecondSubframe);
}

uint8_t hermes_frame_endpoint(const uint8_t *frame) { return frame[3]; }

uint32_t hermes_frame_sequence(const uint8_t *frame) { return get32(frame + 4); }

// The 3 skips the sync bytes. Both subframes may bring analog readings, but the status bits are
// taken from the second, the later one.
void hermes_decode_status(const uint8_t *frame, hermes_status &status)
{
    decode_status_block(frame + kFirstSubframe + 3, status, false);
    decode_status_block(frame + kSecondSubframe + 3, status, true);
}

namespace {

// Two components of three bytes for each receiver, and two more bytes that end the group. With two
// receivers that is 14 bytes, of which 504 / 14 = 36 fit into an area.
constexpr int kRxGroupBytes = 6 * kHermesReceivers + 2;
static_assert(kHermesRxGroupsPerArea * kRxGroupBytes <= kAreaBytes);
static_assert(6 + 8 <= kRxGroupBytes, "a receiver's pair and the bytes read past it are still the group's");
// Receiver 1's Q, I pair leads each group; receiver 2's follows it.
constexpr int kRxPairOffset[kHermesReceivers] = {0, 6};

// One receiver's samples of one sample area, `pair` bytes into each group.
void decode_area_portable(const uint8_t *area, int pair, sdrio_sample *out)
{
    for (int g = 0; g < kHermesRxGroupsPerArea; ++g) {
        const uint8_t *p = area + g * kRxGroupBytes + pair;
        // The second three bytes of the pair become the first member of the sample and the first
        // three the second; the AVX2 version keeps the same order.
        out[g] = {rx_component(p + 3), rx_component(p)};  // Q, then I
    }
}

// Four groups a step: each group's six bytes (and two beyond, within the
// group) in a quarter of the register, shuffled to I then Q as the top
// three bytes of a 32-bit lane, shifted down with their sign and converted
// with the same division as rx_component.
[[gnu::target("avx2")]] void decode_area_avx2(const uint8_t *area, int pair, sdrio_sample *out)
{
    static_assert(kHermesRxGroupsPerArea % 4 == 0, "whole steps of four groups");
    // A -1 puts a zero into the lowest byte of a lane, which the later shift by 8 drops again. The
    // pattern stands twice because the shuffle works within each 128-bit half.
    const __m256i order = _mm256_setr_epi8(-1, 5, 4, 3, -1, 2, 1, 0, -1, 13, 12, 11, -1, 10, 9, 8,  //
                                           -1, 5, 4, 3, -1, 2, 1, 0, -1, 13, 12, 11, -1, 10, 9, 8);
    const __m256 scale = _mm256_set1_ps(kRxScale);
    const auto eight = [](const uint8_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); };
    const uint8_t *p = area + pair;
    for (int g = 0; g < kHermesRxGroupsPerArea; g += 4, p += 4 * kRxGroupBytes) {
        const __m128i low = _mm_unpacklo_epi64(eight(p), eight(p + kRxGroupBytes));
        const __m128i high = _mm_unpacklo_epi64(eight(p + 2 * kRxGroupBytes), eight(p + 3 * kRxGroupBytes));
        const __m256i words = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), order);
        const __m256 values = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(words, 8)), scale);
        // Eight floats make four samples, which holds only while sdrio_sample is just its two
        // floats.
        _mm256_storeu_ps(reinterpret_cast<float *>(out + g), values);
    }
}

using DecodeArea = void (*)(const uint8_t *, int, sdrio_sample *);

DecodeArea decode_area(hermes_rx_decode kind)
{
    return kind == hermes_rx_decode::avx2 ? decode_area_avx2 : decode_area_portable;
}

}  // namespace

// To be asked before hermes_decode_rx_samples_with is given avx2, which would stop the program
// with an illegal instruction on a processor without it.
bool hermes_rx_decode_runs(hermes_rx_decode kind)
{
    return kind == hermes_rx_decode::portable || wdsp::cpu_has_avx2();
}

// Either output may be null, and that receiver is then skipped. The result is the number of
// samples per receiver and does not depend on which outputs were given, so each buffer must hold a
// whole frame's worth.
int hermes_decode_rx_samples_with(hermes_rx_decode kind, const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2)
{
    const DecodeArea decode = decode_area(kind);
    sdrio_sample *const out[kHermesReceivers] = {rx1, rx2};
    int n = 0;
    for (int subframe : {kFirstSubframe, kSecondSubframe}) {
        const uint8_t *area = frame + subframe + kSampleArea;
        for (int k = 0; k < kHermesReceivers; ++k)
            if (out[k] != nullptr)
                decode(area, kRxPairOffset[k], out[k] + n);
        n += kHermesRxGroupsPerArea;
    }
    return n;
}

int hermes_decode_rx_samples(const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2)
{
    // Chosen once, on the first call, and kept for the life of the program.
    static const hermes_rx_decode fastest =
        hermes_rx_decode_runs(hermes_rx_decode::avx2) ? hermes_rx_decode::avx2 : hermes_rx_decode::portable;
    return hermes_decode_rx_samples_with(fastest, frame, rx1, rx2);
}

double hermes_temperature(uint16_t ain5)
{
    // A reading of 0, the value reset_for_open puts there, counts as no reading; the formula would
    // turn it into -50 degrees.
    if (ain5 == 0)
        return std::nan("");
    // A reading of 1000 is about 0.796 V, which gives (0.796 - 0.5) / 0.01, or 29.6 degrees.
    return (double(ain5) / 4096.0 * 3.26 - 0.5) / 0.01;
}

std::vector<uint32_t> hermes_discovery_targets(const char *local, const char *mask)
{
    std::vector<uint32_t> targets;
    in_addr l{}, m{};
    if (local && mask && inet_pton(AF_INET, local, &l) == 1 && inet_pton(AF_INET, mask, &m) == 1) {
        const uint32_t address = ntohl(l.s_addr), netmask = ntohl(m.s_addr);
        // A mask of zeros would only repeat the general broadcast address, and one of all ones
        // would give the computer's own address.
        if (netmask != 0 && netmask != 0xFFFFFFFFu)
            targets.push_back((address & netmask) | ~netmask);
    }
    // Added in every case, so the list is never empty, even when the local address or mask cannot
    // be read.
    targets.push_back(0xFFFFFFFFu);
    return targets;
}
