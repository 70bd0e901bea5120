// Golden bytes of every datagram the Hermes driver builds or parses.
#include "radio/drivers/hermes_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <cstring>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes slice(const uint8_t *data, int from, int count) { return Bytes(data + from, data + from + count); }

// A valid incoming frame with the given endpoint and sequence, zero samples.
std::vector<uint8_t> incoming_frame(uint8_t endpoint, uint32_t sequence)
{
    std::vector<uint8_t> f(kHermesFrameSize, 0);
    f[0] = 0xEF;
    f[1] = 0xFE;
    f[2] = 0x01;
    f[3] = endpoint;
    f[4] = uint8_t(sequence >> 24);
    f[5] = uint8_t(sequence >> 16);
    f[6] = uint8_t(sequence >> 8);
    f[7] = uint8_t(sequence);
    for (int at : {8, 520})
        f[at] = f[at + 1] = f[at + 2] = 0x7F;
    return f;
}

void put24(uint8_t *p, int32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

TEST(HermesFrames, DiscoveryRequestAndStartStopBytes)
{
    uint8_t request[kHermesDiscoveryRequestSize];
    hermes_build_discovery_request(request);
    Bytes expected(63, 0);
    expected[0] = 0xEF, expected[1] = 0xFE, expected[2] = 0x02;
    EXPECT_EQ(slice(request, 0, 63), expected);

    uint8_t start[kHermesStartStopSize], stop[kHermesStartStopSize];
    hermes_build_start_stop(start, true);
    hermes_build_start_stop(stop, false);
    Bytes start_bytes(64, 0), stop_bytes(64, 0);
    start_bytes[0] = stop_bytes[0] = 0xEF;
    start_bytes[1] = stop_bytes[1] = 0xFE;
    start_bytes[2] = stop_bytes[2] = 0x04;
    start_bytes[3] = 0x01;
    EXPECT_EQ(slice(start, 0, 64), start_bytes);
    EXPECT_EQ(slice(stop, 0, 64), stop_bytes);
}

struct ReplyCase {
    const char *name;
    int length;
    uint8_t header[3];
    bool accepted;
};

void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }

class DiscoveryReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(DiscoveryReply, OnlyA60ByteReplyWithTheProtocolHeaderIsARadio)
{
    const ReplyCase &c = GetParam();
    std::vector<uint8_t> d(c.length, 0);
    std::memcpy(d.data(), c.header, 3);
    const uint8_t mac[6] = {0x00, 0x1c, 0xc0, 0xa2, 0x13, 0x2f};
    std::memcpy(d.data() + 3, mac, 6);
    d[9] = 33;
    d[10] = 6;
    d[19] = 3;
    hermes_discovery_reply reply{};
    ASSERT_EQ(hermes_parse_discovery_reply(d.data(), c.length, &reply), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(slice(reply.mac, 0, 6), slice(mac, 0, 6));
        EXPECT_EQ(reply.code_version, 33);
        EXPECT_EQ(reply.board_type, 6);
        EXPECT_EQ(reply.receivers, 4);  // reported only; the driver still runs two
        EXPECT_EQ(reply.busy, c.header[2] == 0x03);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DiscoveryReply,
                         ::testing::Values(ReplyCase{"idle", 60, {0xEF, 0xFE, 0x02}, true},
                                           ReplyCase{"busy", 60, {0xEF, 0xFE, 0x03}, true},
                                           ReplyCase{"strayHeader", 60, {0x12, 0x34, 0x02}, false},
                                           ReplyCase{"wrongType", 60, {0xEF, 0xFE, 0x04}, false},
                                           ReplyCase{"ownRequest", 63, {0xEF, 0xFE, 0x02}, false},
                                           ReplyCase{"short", 59, {0xEF, 0xFE, 0x02}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HermesFrames, ControlImageTables)
{
    const struct { double rate; uint8_t code; } rates[] = {
        {48000, 0}, {96000, 1}, {192000, 2}, {384000, 3}, {250000, 0}, {0, 0}};
    for (const auto &r : rates) {
        EXPECT_EQ(hermes_rate_code(r.rate), r.code) << r.rate;
        EXPECT_EQ(hermes_rate_of_code(hermes_rate_code(r.rate)), r.code == 0 ? 48000 : int(r.rate)) << r.rate;
    }

    // Drive levels truncate gain x 2.55; outside 0..100 % the drive is held,
    // never wrapped into another 8-bit value.
    const struct { double db; uint8_t level; } drives[] = {
        {100, 254}, {50, 127}, {40, 102}, {0, 0}, {101, 254}, {150, 254}, {-5, 0}, {NAN, 0}};
    for (const auto &d : drives)
        EXPECT_EQ(hermes_drive_level(d.db), d.level) << d.db;

    hermes_control c = hermes_control_at_open();
    EXPECT_EQ(hermes_config_value(c), 0xE600000Cu);  // nominal: preamp off, no attenuation
    c.rate_code = hermes_rate_code(96000);
    EXPECT_EQ(hermes_config_value(c) >> 24, 0xE5u);
    c.open_collector = 5 << 1;
    EXPECT_EQ((hermes_config_value(c) >> 16) & 0xFF, 0x0Au);
    EXPECT_EQ(hermes_preamp_value(c), 0x00000020u);
    c.board_type = 6;
    EXPECT_EQ(hermes_preamp_value(c), 0x60170020u);
    c.frontend[0] = hermes_frontend_for_gain(100, true);  // preamp on, no attenuation
    c.frontend[1] = hermes_frontend_for_gain(100, false);
    EXPECT_EQ(hermes_preamp_value(c), 0x63170020u);
    c.frontend[0] = hermes_frontend_for_gain(5, true);  // preamp off, 31 dB step
    c.frontend[1] = hermes_frontend_for_gain(3.5, false);  // 20 dB step
    EXPECT_EQ(hermes_preamp_value(c), 0x6017003Fu);
    EXPECT_EQ(hermes_step_attenuator_value(c), 0x34005032u);  // ADC2: 20 dB
    EXPECT_EQ(hermes_adc_assign_value(c), 0u);
    c.board_type = 5;  // a second ADC: receiver 2 on it
    EXPECT_EQ(hermes_adc_assign_value(c), 0x04000000u);
}

// The stored default gain of 10 dB is the nominal front end (no
// attenuation, preamp off) and more gain never takes sensitivity away: the
// lowest gains reach the full attenuation, the highest add the preamp.
TEST(HermesFrames, ReceiveGainNeverTakesSensitivityAwayAndTheDefaultIsNominal)
{
    for (bool alex : {true, false}) {
        const int full = alex ? 61 : 31;
        int previous = 1000;
        for (int tenth = 0; tenth <= 1000; ++tenth) {
            const double gain = tenth / 10.0;
            const hermes_frontend f = hermes_frontend_for_gain(gain, alex);
            const int reduction = hermes_frontend_reduction_db(f);
            EXPECT_LE(reduction, previous) << gain;
            EXPECT_LE(f.step_attenuator, 31) << gain;
            EXPECT_LE(f.alex_attenuator, alex ? 3 : 0) << gain;
            if (gain >= kHermesNominalGainDb && gain <= 80.0) {
                EXPECT_EQ(reduction, kHermesPreampDb) << gain << " alex " << alex;
            }
            previous = reduction;
        }
        EXPECT_EQ(hermes_frontend_reduction_db(hermes_frontend_for_gain(0, alex)), kHermesPreampDb + full);
        EXPECT_EQ(previous, 0);
    }
    const struct { double gain; bool preamp; int alex; int step; } splits[] = {
        {100, true, 0, 0}, {90, true, 0, 10}, {81, true, 0, 19}, {80, false, 0, 0},
        {50, false, 0, 0}, {10, false, 0, 0}, {9.99, false, 0, 0}, {NAN, false, 0, 0},
        {5, false, 0, 31}, {4, false, 1, 27}, {1, false, 3, 25}, {0, false, 3, 31},
        {150, true, 0, 0}, {-20, false, 3, 31},
    };
    for (const auto &s : splits) {
        const hermes_frontend f = hermes_frontend_for_gain(s.gain, true);
        EXPECT_EQ(f.preamp, s.preamp) << s.gain;
        EXPECT_EQ(f.alex_attenuator, s.alex) << s.gain;
        EXPECT_EQ(f.step_attenuator, s.step) << s.gain;
    }
}

TEST(HermesFrames, AntennasSetTheRelayAndTheReceiveInput)
{
    hermes_control c = hermes_control_at_open();
    const struct { const char *name; int relay_rx; int input; bool transmit; } antennas[] = {
        {"ANT1", 0, 0, true}, {"ant 2", 1, 0, true}, {"Ant-3", 2, 0, true},
        {"EXT1", 0, 1, false}, {"ext2", 0, 2, false}, {"XVTR", 0, 3, false},
    };
    for (const auto &a : antennas) {
        const int index = hermes_antenna_index(a.name);
        ASSERT_GE(index, 0) << a.name;
        EXPECT_EQ(hermes_antenna_at(index).transmit, a.transmit) << a.name;
        c.rx_antenna = index;
        c.tx_antenna = hermes_antenna_index("ANT3");
        const uint32_t config = hermes_config_value(c);
        EXPECT_EQ((config >> 13) & 0x03, uint32_t(a.input)) << a.name;
        // A receive-only input keeps the relay on the transmit antenna.
        EXPECT_EQ(config & 0x03, uint32_t(a.input ? 2 : a.relay_rx)) << a.name;
        c.mox = 1;
        EXPECT_EQ(hermes_config_value(c) & 0x03, 2u) << a.name;  // keyed: the transmit antenna
        c.mox = 0;
    }
    for (const char *unknown : {"RX-1", "", "ANT4", "ANT12"})
        EXPECT_EQ(hermes_antenna_index(unknown), -1) << unknown;
    EXPECT_EQ(hermes_antenna_index(nullptr), -1);
}

// The antenna boxes are filled from the settings' lists, whose defaults and
// stored files may hold another family's names: such a name selects by its
// place, the radio's own names by themselves.
TEST(HermesFrames, AnAntennaNameTheRadioDoesNotKnowSelectsByItsPlaceInTheList)
{
    const struct {
        const char *name;
        const char *list;
        const char *selects;  // nullptr: refused
    } cases[] = {
        {"RX-1", "RX-1,RX-2,RX-3,RX-4", "ANT1"},  // the receive defaults
        {"RX-2", "RX-1,RX-2,RX-3,RX-4", "ANT2"},
        {"RX-3", "RX-1,RX-2,RX-3,RX-4", "ANT3"},
        {"RX-4", "RX-1,RX-2,RX-3,RX-4", "EXT1"},  // receive only
        {"TX-1", "TX-1,TX-2", "ANT1"},            // the transmit defaults
        {"TX-2", "TX-1,TX-2", "ANT2"},
        {"Beam", "A,B,C,D,E,Beam", "XVTR"},
        {"Beam", "A,,Beam", "ANT2"},  // an empty entry has no place, as in the box
        {"Beam", "ANT3,Beam", "ANT2"},
        {"ANT3", "Beam,Dipole", "ANT3"},    // the radio's own name, wherever it is
        {"ant 2", "RX-1,RX-2", "ANT2"},
        {"Far", "A,B,C,D,E,F,Far", nullptr},  // beyond the radio's six
        {"Loop", "RX-1,RX-2", nullptr},      // in neither
        {"rx-1", "RX-1,RX-2", nullptr},      // the list's names are exact
        {"", "RX-1,RX-2", nullptr},
        {"RX-1", "", nullptr},
    };
    for (const auto &c : cases) {
        char list[64] = {};
        std::strncpy(list, c.list, sizeof list - 1);
        const int index = hermes_antenna_for(c.name, list, int(sizeof list));
        if (c.selects == nullptr) {
            EXPECT_EQ(index, -1) << c.name << " in " << c.list;
        } else {
            EXPECT_EQ(index, hermes_antenna_index(c.selects)) << c.name << " in " << c.list;
        }
    }
    EXPECT_EQ(hermes_antenna_for(nullptr, "RX-1", 5), -1);
    EXPECT_EQ(hermes_antenna_for("ANT2", nullptr, 0), hermes_antenna_index("ANT2"));
}

TEST(HermesFrames, FrequencyValuesFitThirtyTwoUnsignedBits)
{
    const struct { double hz; bool fits; uint32_t value; } cases[] = {
        {7.1e6, true, 7100000},       {2304e6, true, 2304000000u}, {4294967295.0, true, 4294967295u},
        {0.0, true, 0},               {14.0749999e6, true, 14074999}, {4294967296.0, false, 0},
        {-1.0, false, 0},             {NAN, false, 0},              {47e9, false, 0},
    };
    for (const auto &c : cases) {
        uint32_t value = 12345;
        EXPECT_EQ(hermes_frequency_value(c.hz, &value), c.fits) << c.hz;
        if (c.fits) {
            EXPECT_EQ(value, c.value) << c.hz;
        }
    }
}

TEST(HermesFrames, CommandRoundTable)
{
    hermes_control c = hermes_control_at_open();
    c.rx_hz[0] = 7100000;
    c.rx_hz[1] = 7200000;
    c.tx_hz = 7050000;
    c.drive_level = 127;
    const uint32_t rx1 = 7100000, rx2 = 7200000, tx = 7050000;
    const struct { uint8_t code; uint32_t value; } round[kHermesRoundSteps] = {
        {0x00, 0xE600000C}, {0x02, tx},         {0x04, rx1},        {0x06, rx2},
        {0x1C, 0},          {0x12, 0x7F400802}, {0x14, 0x00000020}, {0x16, 0x20005032},
        {0x1E, 0x00321400}, {0x20, 0x7D023200}, {0x22, 0x19006400}, {0x24, 0x80000000},
    };
    for (int step = 0; step < kHermesRoundSteps; ++step) {
        const hermes_command command = hermes_round_command(step, c);
        EXPECT_EQ(command.code, round[step].code) << step;
        EXPECT_EQ(command.value, round[step].value) << step;
    }
}

TEST(HermesFrames, CommandNames)
{
    const struct { uint8_t c0; const char *name; } names[] = {
        {0x00, "SET_CONFIG"},   {0x01, "SET_CONFIG"},     {0x03, "VFO_FREQ_TX1"}, {0x06, "VFO_FREQ_RX2"},
        {0x10, "VFO_FREQ_RX7"}, {0x13, "DRIVE_PA_LEVELS"}, {0x1C, "ADC_ASSIGN"},  {0x24, "BPF2_CTRL"},
        {0x26, "UNKNOWN"},      {0x2C, "UNKNOWN"},         {0x2E, "TXBUF_LATENCY"}, {0x30, "UNKNOWN"},
    };
    for (const auto &n : names)
        EXPECT_STREQ(hermes_command_name(n.c0), n.name) << int(n.c0);
}

TEST(HermesFrames, OutgoingFrameLayout)
{
    hermes_control c = hermes_control_at_open();
    uint8_t f[kHermesFrameSize];
    std::memset(f, 0xAA, sizeof f);
    hermes_build_frame(f, 0x01020304, c, HERMES_VFO_FREQ_RX1, 7100000, nullptr, 0);
    EXPECT_EQ(slice(f, 0, 16), (Bytes{0xEF, 0xFE, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x7F, 0x7F, 0x7F, 0x00, 0xE6,
                                      0x00, 0x00, 0x0C}));
    EXPECT_EQ(slice(f, 520, 8), (Bytes{0x7F, 0x7F, 0x7F, 0x04, 0x00, 0x6C, 0x56, 0x60}));
    EXPECT_EQ(slice(f, 16, 504), Bytes(504, 0));
    EXPECT_EQ(slice(f, 528, 504), Bytes(504, 0));

    // With MOX the bit rides in both C0 and the samples fill both areas in order.
    c.mox = 1;
    std::vector<sdrio_sample> samples(kHermesTxSamplesPerFrame);
    for (int n = 0; n < kHermesTxSamplesPerFrame; ++n)
        samples[n] = {n / 200.0f, -n / 200.0f};
    samples[0] = {0.5f, -0.5f};
    samples[63] = {1.0f, -1.5f};
    hermes_build_frame(f, 0xFFFFFFFF, c, HERMES_DRIVE_PA_LEVELS, 0, samples.data(), 100);
    EXPECT_EQ(slice(f, 4, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(f[11], 0x01);
    EXPECT_EQ(f[523], 0x13);
    // Each pair goes out Q first.
    EXPECT_EQ(slice(f, 16, 8), (Bytes{0, 0, 0, 0, 0xC0, 0x00, 0x40, 0x00}));
    EXPECT_EQ(slice(f, 528, 8), (Bytes{0, 0, 0, 0, 0x80, 0x01, 0x7F, 0xFF}));
    // 100 samples: 63 in the first area, 37 in the second, the rest zero.
    EXPECT_EQ(slice(f, 528 + 8 * 37, 8 * 26), Bytes(8 * 26, 0));
    EXPECT_NE(slice(f, 528 + 8 * 36, 8), Bytes(8, 0));
}

TEST(HermesFrames, TransmitComponentRoundsAndSaturates)
{
    const struct { float v; int16_t sent; } cases[] = {
        {0.5f, 16384},   {-0.5f, -16384}, {1.0f, 32767},  {-1.0f, -32767}, {1.5f, 32767}, {-7.0f, -32767},
        {0.0f, 0},       {0.75f, 24575}, {-0.75f, -24575}, {NAN, 0}, {INFINITY, 32767},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hermes_tx_component(c.v), c.sent) << c.v;
}

TEST(HermesFrames, IncomingFrameAcceptance)
{
    const std::vector<uint8_t> good = incoming_frame(6, 1);
    EXPECT_TRUE(hermes_frame_taken(good.data(), kHermesFrameSize));
    EXPECT_FALSE(hermes_frame_taken(good.data(), 1031));
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(hermes_frame_taken(longer.data(), 1033));
    for (int at : {0, 1, 2, 8, 10, 520, 522}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        EXPECT_FALSE(hermes_frame_taken(bad.data(), kHermesFrameSize)) << at;
    }
    EXPECT_EQ(hermes_frame_sequence(incoming_frame(6, 0xDEADBEEF).data()), 0xDEADBEEFu);
}

TEST(HermesFrames, ReceiveSamplesScaleAndInterleave)
{
    std::vector<uint8_t> f = incoming_frame(6, 0);
    uint8_t *first = f.data() + 16, *second = f.data() + 528;
    // Each pair arrives Q first.
    put24(first + 0, 0x7FFFFF);         // rx1 Q: largest
    put24(first + 3, -8388608);         // rx1 I: most negative
    put24(first + 6, 4194304);          // rx2 Q: half scale
    put24(first + 9, -1);               // rx2 I
    put24(first + 14, 1000);            // group 1, rx1 Q
    put24(second + 35 * 14 + 9, -2000); // last group of the second area, rx2 I
    sdrio_sample rx1[kHermesRxSamplesPerFrame], rx2[kHermesRxSamplesPerFrame];
    ASSERT_EQ(hermes_decode_rx_samples(f.data(), rx1, rx2), 72);
    EXPECT_EQ(rx1[0].q, 1.0f);
    EXPECT_EQ(rx1[0].i, float(-8388608) / 8388607.0f);
    EXPECT_LT(rx1[0].i, -1.0f);
    EXPECT_FLOAT_EQ(rx2[0].q, 4194304.0f / 8388607.0f);
    EXPECT_FLOAT_EQ(rx2[0].i, -1.0f / 8388607.0f);
    EXPECT_FLOAT_EQ(rx1[1].q, 1000.0f / 8388607.0f);
    EXPECT_FLOAT_EQ(rx2[71].i, -2000.0f / 8388607.0f);
    EXPECT_EQ(rx1[71].q, 0.0f);
}

// The decodes this processor runs: the portable one always, the vector one
// where it has AVX2.
std::vector<hermes_rx_decode> decodes_here()
{
    std::vector<hermes_rx_decode> kinds{hermes_rx_decode::portable};
    if (hermes_rx_decode_runs(hermes_rx_decode::avx2))
        kinds.push_back(hermes_rx_decode::avx2);
    return kinds;
}

// The float a 24-bit two's complement pattern stands for, from its value.
float component_of(uint32_t pattern)
{
    const int32_t value = pattern >= 0x800000u ? int32_t(pattern) - 0x1000000 : int32_t(pattern);
    return float(value) / 8388607.0f;
}

uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Every field of every group takes each pattern in turn (the neighbours of a
// field are other patterns and the filler of the microphone bytes), so a
// wrong byte order, a lost sign, a byte of the next field kept or a group
// out of place shows in some field.
TEST(HermesFrames, EveryDecodeGivesEachSampleFieldItsValue)
{
    const uint32_t patterns[] = {0x7FFFFF, 0x800000, 0xFFFFFF, 0x000000, 0x000001, 0x800001,
                                 0x7FFFFE, 0x400000, 0xC00000, 0x123456, 0xEDCBA9, 0x00FF00};
    constexpr int kPatterns = int(std::size(patterns));
    constexpr int kFieldsPerGroup = 4;  // rx1 Q, rx1 I, rx2 Q, rx2 I
    for (hermes_rx_decode kind : decodes_here())
        for (uint8_t filler : {0x00, 0xFF, 0x80})
            for (int turn = 0; turn < kPatterns; ++turn) {
                std::vector<uint8_t> f = incoming_frame(6, 0);
                for (int area : {16, 528}) {
                    std::memset(f.data() + area, filler, 504);
                    for (int g = 0; g < kHermesRxGroupsPerArea; ++g)
                        for (int field = 0; field < kFieldsPerGroup; ++field) {
                            const int n = (area == 16 ? 0 : kHermesRxGroupsPerArea) + g;
                            put24(f.data() + area + 14 * g + 3 * field,
                                  int32_t(patterns[(n * kFieldsPerGroup + field + turn) % kPatterns]));
                        }
                }
                sdrio_sample rx1[kHermesRxSamplesPerFrame], rx2[kHermesRxSamplesPerFrame];
                ASSERT_EQ(hermes_decode_rx_samples_with(kind, f.data(), rx1, rx2), kHermesRxSamplesPerFrame);
                for (int n = 0; n < kHermesRxSamplesPerFrame; ++n) {
                    const float expected[kFieldsPerGroup] = {rx1[n].q, rx1[n].i, rx2[n].q, rx2[n].i};
                    for (int field = 0; field < kFieldsPerGroup; ++field) {
                        const uint32_t pattern = patterns[(n * kFieldsPerGroup + field + turn) % kPatterns];
                        ASSERT_EQ(bits(expected[field]), bits(component_of(pattern)))
                            << "decode " << int(kind) << " filler " << int(filler) << " sample " << n << " field "
                            << field << " pattern " << std::hex << pattern;
                    }
                }
            }
}

// Random frames: the vector decode gives the portable decode's bits, for
// both receivers or one alone, and writes no sample beyond a frame's.
TEST(HermesFrames, VectorDecodeMatchesThePortableOneBitForBit)
{
    if (!hermes_rx_decode_runs(hermes_rx_decode::avx2))
        GTEST_SKIP() << "this processor has no AVX2";
    struct Wanted {
        bool rx1, rx2;
    };
    const Wanted cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    constexpr int kGuard = 4;
    constexpr float kUntouched = -7.0f;  // beyond full scale: no decode gives it
    using Buffer = std::vector<sdrio_sample>;
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> f(kHermesFrameSize);
        for (uint8_t &b : f)
            b = uint8_t(random());
        for (const Wanted &w : cases) {
            Buffer out[2][2];  // [decode][receiver]
            for (Buffer(&by_receiver)[2] : out)
                for (Buffer &b : by_receiver)
                    b.assign(kHermesRxSamplesPerFrame + kGuard, {kUntouched, kUntouched});
            int k = 0;
            for (hermes_rx_decode kind : {hermes_rx_decode::portable, hermes_rx_decode::avx2}) {
                ASSERT_EQ(hermes_decode_rx_samples_with(kind, f.data(), w.rx1 ? out[k][0].data() : nullptr,
                                                        w.rx2 ? out[k][1].data() : nullptr),
                          kHermesRxSamplesPerFrame);
                ++k;
            }
            for (int r = 0; r < 2; ++r) {
                ASSERT_EQ(std::memcmp(out[0][r].data(), out[1][r].data(), sizeof(sdrio_sample) * out[0][r].size()), 0)
                    << "round " << round << " receiver " << r + 1 << " wanted " << w.rx1 << w.rx2;
                const bool wanted = r == 0 ? w.rx1 : w.rx2;
                const int written = wanted ? kHermesRxSamplesPerFrame : 0;
                for (size_t n = 0; n < out[1][r].size(); ++n)
                    ASSERT_EQ(out[1][r][n].i == kUntouched, int(n) >= written) << "receiver " << r + 1 << " at " << n;
            }
        }
    }
}

TEST(HermesFrames, StatusAndTemperature)
{
    std::vector<uint8_t> f = incoming_frame(4, 0);
    const uint8_t first[5] = {0x08, 0x03, 0xE8, 0x00, 0x11};   // AIN5 1000, AIN1 0x11
    const uint8_t second[5] = {0x1D, 0x12, 0x34, 0x56, 0x78};  // AIN4, AIN6, PTT + DOT
    std::memcpy(f.data() + 11, first, 5);
    std::memcpy(f.data() + 523, second, 5);
    hermes_status s{};
    s.ain[1] = 77;  // not carried by this frame: kept
    hermes_decode_status(f.data(), s);
    EXPECT_EQ(s.ain[4], 1000);
    EXPECT_EQ(s.ain[0], 0x11);
    EXPECT_EQ(s.ain[3], 0x1234);
    EXPECT_EQ(s.ain[5], 0x5678);
    EXPECT_EQ(s.ain[1], 77);
    EXPECT_EQ(s.bits, 0x05);
    // The first block's low bits are no status bits.
    f[11] = 0x0F;
    hermes_decode_status(f.data(), s);
    EXPECT_EQ(s.bits, 0x05);

    EXPECT_TRUE(std::isnan(hermes_temperature(0)));  // no reading, not -50 C
    EXPECT_NEAR(hermes_temperature(1), -49.92, 0.005);
    EXPECT_NEAR(hermes_temperature(1000), 29.59, 0.005);
}

TEST(HermesFrames, DiscoveryTargetsAreTheSubnetAndTheLimitedBroadcast)
{
    using Targets = std::vector<uint32_t>;
    EXPECT_EQ(hermes_discovery_targets("192.168.1.10", "255.255.255.0"), (Targets{0xC0A801FFu, 0xFFFFFFFFu}));
    EXPECT_EQ(hermes_discovery_targets("10.1.2.3", "255.255.0.0"), (Targets{0x0A01FFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(hermes_discovery_targets("127.0.0.1", "255.0.0.0"), (Targets{0x7FFFFFFFu, 0xFFFFFFFFu}));
    // No mask, or none that makes a subnet: only the limited broadcast,
    // never the host's own address.
    EXPECT_EQ(hermes_discovery_targets("192.168.1.10", ""), Targets{0xFFFFFFFFu});
    EXPECT_EQ(hermes_discovery_targets("192.168.1.10", "255.255.255.255"), Targets{0xFFFFFFFFu});
    EXPECT_EQ(hermes_discovery_targets("localhost", "255.255.255.0"), Targets{0xFFFFFFFFu});
}

// Valid frames and replies with random bytes changed, cut or extended: the
// parsers stay inside their buffers and the decoded samples stay in range.
TEST(HermesFrames, MutatedDatagramsAreParsedSafely)
{
    std::mt19937 random(1234);
    std::vector<uint8_t> base = incoming_frame(6, 9);
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> d = base;
        const int changes = int(random() % 8);
        for (int c = 0; c < changes; ++c)
            d[random() % d.size()] = uint8_t(random());
        const int cut = round % 3 == 0 ? int(random() % 1100) : int(d.size());
        d.resize(size_t(cut), uint8_t(random()));
        if (round % 5 == 0 && d.size() >= 3)
            d[0] = 0xEF, d[1] = 0xFE, d[2] = uint8_t(0x01 + random() % 3);
        LLVMFuzzerTestOneInput(d.data(), d.size());
        if (hermes_frame_taken(d.data(), int(d.size()))) {
            sdrio_sample rx1[kHermesRxSamplesPerFrame], rx2[kHermesRxSamplesPerFrame];
            hermes_decode_rx_samples(d.data(), rx1, rx2);
            for (int k = 0; k < kHermesRxSamplesPerFrame; ++k)
                ASSERT_TRUE(std::fabs(rx1[k].i) <= 1.0001f && std::fabs(rx2[k].q) <= 1.0001f);
        }
    }
}

}  // namespace
