// OpenHPSDR protocol 1 as the Hermes driver speaks it: every datagram it
// builds or parses, and every register value it sends, as pure functions
// over byte buffers and the control image. Multi-byte fields are big-endian.
// Sample pairs travel Q first in both directions.
#pragma once

#include "radio/sdrio_types.h"

#include <cstdint>
#include <vector>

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
// The radio's audio and transmit clock: one host frame per 126 of its ticks.
constexpr int kHermesClockRate = 48000;

// Command codes: C0 with the MOX bit clear.
enum hermes_command_code : uint8_t {
    HERMES_SET_CONFIG = 0x00,
    HERMES_VFO_FREQ_TX1 = 0x02,
    HERMES_VFO_FREQ_RX1 = 0x04,
    HERMES_VFO_FREQ_RX2 = 0x06,
    HERMES_DRIVE_PA_LEVELS = 0x12,
    HERMES_PREAMP_CTRL = 0x14,
    HERMES_STEP_ATTN_CTRL = 0x16,
    HERMES_ADC_ASSIGN = 0x1C,
    HERMES_CW_CTRL_1 = 0x1E,
    HERMES_CW_CTRL_2 = 0x20,
    HERMES_EER_PWM_CTRL = 0x22,
    HERMES_BPF2_CTRL = 0x24,
};
constexpr int kHermesMaxRxFrequencyChannel = 6;  // VFO_FREQ_RX1..RX7

// What the gain of one receiver sets in the radio's front end.
struct hermes_frontend {
    bool preamp;
    uint8_t alex_attenuator;  // 0..3: 0, 10, 20, 30 dB (ADC1 only)
    uint8_t step_attenuator;  // 0..31 dB
};

// The front end for a receive gain in dB (held to 0..100; not a number
// counts as the nominal gain). More gain never takes sensitivity away:
//   0 .. 10 dB   the attenuators, from full (Alex 30 + step 31 dB where the
//                receiver has the Alex attenuator, else step 31 dB) at 0 dB
//                falling evenly to none at 10 dB;
//   10 .. 80 dB  the nominal front end: no attenuation, preamp off (10 dB is
//                the stored default of every band);
//   80 .. 100 dB the preamp's 20 dB, the step attenuator taking off what
//                is left below 100 dB (100 dB: preamp on, no attenuation).
hermes_frontend hermes_frontend_for_gain(double gain_db, bool alex_attenuator);
// The sensitivity the front end takes away from its most sensitive setting
// (preamp on, no attenuation), in dB.
int hermes_frontend_reduction_db(const hermes_frontend &frontend);
constexpr int kHermesPreampDb = 20;
constexpr double kHermesNominalGainDb = 10.0;

// The antennas the radio can switch: the three main relays, used for
// receive and transmit, and the receive-only inputs of the Alex board.
struct hermes_antenna {
    const char *name;
    uint8_t relay;     // SET_CONFIG C4 bits 0-1
    uint8_t rx_input;  // SET_CONFIG C3 bits 5-6, 0 = the relay's antenna
    bool transmit;
};
// The antenna with this name (case and '-' or ' ' ignored), or -1.
int hermes_antenna_index(const char *name);
const hermes_antenna &hermes_antenna_at(int index);
// The antenna a name of the antenna box selects: one of the radio's own
// names selects that antenna; any other name selects by its place in
// `configured` (the comma-separated list the box was filled from, as
// another family's names such as "RX-1,RX-2" are kept): the first is ANT1,
// then ANT2, ANT3, EXT1, EXT2 and XVTR. -1 for a name in neither, or at a
// place beyond the radio's antennas.
int hermes_antenna_for(const char *name, const char *configured, int length);

// The Alex filter bits for a frequency: exactly one high-pass bit
// (DRIVE_PA_LEVELS C3) and one low-pass bit (C4), the lowest low-pass
// filter whose edge is at or above the frequency (the highest one above the
// last edge).
struct hermes_filters {
    uint8_t high_pass;
    uint8_t low_pass;
};
hermes_filters hermes_filters_for(double hz);
// The upper edge in Hz of the low-pass filter with that bit, 0 for none.
double hermes_low_pass_edge(uint8_t low_pass_bit);
// DRIVE_PA_LEVELS C2: the program chooses the Alex filters; no Apollo bit.
constexpr uint8_t kHermesDriveC2 = 0x40;

// Boards whose second receiver has an ADC of its own.
bool hermes_board_has_two_adcs(int board_type);

// The control image: everything the registers are built from, kept by the
// driver under its send lock.
struct hermes_control {
    uint8_t mox;
    uint8_t base;
    uint8_t rate_code;
    uint8_t open_collector;
    uint8_t receivers;  // receivers and duplex, the high bits of SET_CONFIG C4
    uint8_t board_type;
    hermes_frontend frontend[kHermesReceivers];
    int rx_antenna;  // hermes_antenna index
    int tx_antenna;
    uint32_t rx_hz[kHermesReceivers];
    uint32_t tx_hz;
    uint8_t drive_level;  // sent while keyed, 0 otherwise
};

hermes_control hermes_control_at_open();

uint8_t hermes_rate_code(double rate);
// The sample rate a rate code stands for.
int hermes_rate_of_code(uint8_t code);
// The drive byte of a transmit gain in dB; the gain is held to 0..100 first,
// so a large or negative gain never wraps to a small or large drive.
uint8_t hermes_drive_level(double gain_db);
// A frequency in Hz as the 32 unsigned bits of an NCO command; false for a
// value that does not fit (negative, NaN, 2^32 Hz or more).
bool hermes_frequency_value(double hz, uint32_t *value);

// The 32-bit C1..C4 values, most significant byte = C1.
uint32_t hermes_config_value(const hermes_control &control);
uint32_t hermes_drive_value(const hermes_control &control);
uint32_t hermes_preamp_value(const hermes_control &control);
uint32_t hermes_step_attenuator_value(const hermes_control &control);
uint32_t hermes_adc_assign_value(const hermes_control &control);

struct hermes_command {
    uint8_t code;  // C0 without MOX
    uint32_t value;
};

// The register round the host stream carries, receiving and transmitting
// alike: every register the radio needs, one per frame.
enum hermes_round_step {
    HERMES_STEP_CONFIG,
    HERMES_STEP_TX_FREQUENCY,
    HERMES_STEP_RX1_FREQUENCY,
    HERMES_STEP_RX2_FREQUENCY,
    HERMES_STEP_ADC_ASSIGN,
    HERMES_STEP_DRIVE,
    HERMES_STEP_PREAMP,
    HERMES_STEP_STEP_ATTENUATOR,
    HERMES_STEP_CW_1,
    HERMES_STEP_CW_2,
    HERMES_STEP_EER_PWM,
    HERMES_STEP_BPF2,
    kHermesRoundSteps
};
hermes_command hermes_round_command(int step, const hermes_control &control);

// The command log's name of a C0 (MOX bit ignored).
const char *hermes_command_name(uint8_t c0);

void hermes_build_discovery_request(uint8_t out[kHermesDiscoveryRequestSize]);
void hermes_build_start_stop(uint8_t out[kHermesStartStopSize], bool start);

struct hermes_discovery_reply {
    uint8_t mac[6];
    uint8_t code_version;
    uint8_t board_type;
    int receivers;  // as reported, logged only
    bool busy;      // status 0x03: streaming to another host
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
// kHermesRxSamplesPerFrame long; returns that count. A receiver whose
// buffer is null is not decoded.
int hermes_decode_rx_samples(const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2);
// The same decode one sample at a time on any processor, or eight sample
// components a step where the processor has AVX2; both give the same bits.
// hermes_decode_rx_samples takes the fastest the processor runs.
enum class hermes_rx_decode { portable, avx2 };
bool hermes_rx_decode_runs(hermes_rx_decode kind);
int hermes_decode_rx_samples_with(hermes_rx_decode kind, const uint8_t *frame, sdrio_sample *rx1, sdrio_sample *rx2);

// Degrees Celsius of the AIN5 reading; not a number for 0, which the radio
// sends while it has no reading of its sensor.
double hermes_temperature(uint16_t ain5);

// The discovery targets as host-order IPv4 addresses: the directed
// broadcast of the local network (local address and mask as text) when
// both convert, then the limited broadcast.
std::vector<uint32_t> hermes_discovery_targets(const char *local, const char *mask);
