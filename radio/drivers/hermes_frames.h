// OpenHPSDR protocol 1 as the Hermes driver speaks it: every datagram it
// builds or parses, as pure functions over byte buffers. Multi-byte fields
// are big-endian.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>

constexpr int kHermesPort = 1024;
constexpr int kHermesFrameSize = 1032;
constexpr int kHermesDiscoveryRequestSize = 63;
constexpr int kHermesDiscoveryReplySize = 60;
constexpr int kHermesStartStopSize = 64;
constexpr int kHermesTxSamplesPerArea = 63;
constexpr int kHermesTxSamplesPerFrame = 2 * kHermesTxSamplesPerArea;
constexpr int kHermesReceivers = 2;
// Groups of I/Q per receiver and per mic pair: floor(504 / (6n + 2)).
constexpr int kHermesRxGroupsPerArea = 504 / (6 * kHermesReceivers + 2);
constexpr int kHermesRxSamplesPerFrame = 2 * kHermesRxGroupsPerArea;
constexpr int kHermesRoundSteps = 17;

// Command codes: C0 with the MOX bit clear.
enum hermes_command_code : uint8_t {
    HERMES_SET_CONFIG = 0x00,
    HERMES_VFO_FREQ_TX1 = 0x02,
    HERMES_VFO_FREQ_RX1 = 0x04,
    HERMES_DRIVE_PA_LEVELS = 0x12,
    HERMES_PREAMP_CTRL = 0x14,
    HERMES_ADC_ASSIGN = 0x1C,
};
constexpr int kHermesMaxRxFrequencyChannel = 6;  // VFO_FREQ_RX1..RX7

// The control bytes copied into every outgoing frame.
struct hermes_control {
    uint8_t mox;
    uint8_t base;
    uint8_t rate_code;
    uint8_t open_collector;
    uint8_t gain_step;
    uint8_t receivers;  // receivers and duplex, C4 of SET_CONFIG
    uint8_t drive_c2;
    uint8_t drive_c3;
    uint8_t drive_c4;
};

hermes_control hermes_control_at_open();

uint8_t hermes_rate_code(double rate);
uint8_t hermes_gain_step(double gain_db);
// The drive byte of a transmit gain in dB; the gain is held to 0..100 first,
// so a large or negative gain never wraps to a small or large drive.
uint8_t hermes_drive_level(double gain_db);
// Filter number into the open-collector and drive bytes.
void hermes_apply_filter(hermes_control &control, int filter);

// The 32-bit C1..C4 values, most significant byte = C1.
uint32_t hermes_config_value(const hermes_control &control);
uint32_t hermes_drive_value(uint8_t drive_level, const hermes_control &control);
uint32_t hermes_preamp_value(int board_type);

struct hermes_command {
    uint8_t code;  // C0 without MOX
    uint32_t value;
};

// The command of one step (0..16) of the transmit round.
hermes_command hermes_round_command(int step, const hermes_control &control, uint32_t rx_frequency,
                                    uint32_t tx_frequency, double tx_gain_db);

// The command log's name of a C0 (MOX bit ignored).
const char *hermes_command_name(uint8_t c0);

void hermes_build_discovery_request(uint8_t out[kHermesDiscoveryRequestSize]);
void hermes_build_start_stop(uint8_t out[kHermesStartStopSize], bool start);

struct hermes_discovery_reply {
    uint8_t mac[6];
    uint8_t code_version;
    uint8_t board_type;
    int receivers;  // as reported, logged only
};

// A reply is exactly 60 bytes starting EF FE 02 (idle) or EF FE 03 (busy);
// anything else arriving on the discovery port is not a radio.
bool hermes_parse_discovery_reply(const uint8_t *data, int length, hermes_discovery_reply *reply);

// A transmit sample component as the radio takes it: scaled by 32767,
// rounded half away from zero and held to full scale (NaN sends 0).
int16_t hermes_tx_component(float value);

// One outgoing frame: the configuration in the first subframe, the command
// in the second, `count` (0..126) transmit samples in the sample areas, the
// rest zero.
void hermes_build_frame(uint8_t out[kHermesFrameSize], uint32_t sequence, const hermes_control &control,
                        uint8_t command_c0, uint32_t value, const sdrio_sample *samples, int count);

// Incoming frames.
bool hermes_frame_taken(const uint8_t *data, int length);
uint8_t hermes_frame_endpoint(const uint8_t *frame);
uint32_t hermes_frame_sequence(const uint8_t *frame);

struct hermes_status {
    uint16_t ain[6];  // AIN1..AIN6
    uint8_t bits;     // bit 0 PTT, bit 1 DASH, bit 2 DOT
};

// Updates the analog values each status block carries and the status bits
// of the second block; values not carried stay as they were.
void hermes_decode_status(const uint8_t *frame, hermes_status &status);

// The samples of an endpoint-6 frame, receiver 1 and receiver 2, each
// kHermesRxSamplesPerFrame long; returns that count.
int hermes_decode_rx_samples(const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2);

double hermes_temperature(uint16_t ain5);

// Discovery target `index` (0..2) as a host-order IPv4 address: the limited
// broadcast, the directed broadcast of local/mask, the local address with
// its low 16 bits set. A text that does not convert counts as all ones.
uint32_t hermes_discovery_target(int index, const char *local, const char *mask);
