// The Hermes driver end to end on loopback against the simulated radio:
// discovery, the command frames, both receive streams, keying and transmit
// frames, close, and the faults a radio or the network can throw at it.
#include "tests/radio/hermes/hermes_link_fixture.h"
#include "tests/peers/hermes_sim/forger.h"
#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/hermes_ring.h"
#include "tests/radio/net/descriptors.h"

#include "core/worker.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ifaddrs.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace hermes_link;
using hermes_sim::Fault;

namespace {

class HermesLink : public HermesLinkTest {
protected:
    std::vector<hermes_sim::TxFrame> frames_after(size_t first)
    {
        std::vector<hermes_sim::TxFrame> all = radio->tx_frames();
        return std::vector<hermes_sim::TxFrame>(all.begin() + long(std::min(first, all.size())), all.end());
    }

    // The simulated radio streaming at 48 kS/s with the transmit stream on
    // and the radio keyed.
    void stream_keyed()
    {
        start_radio();
        stream(48000);
        ASSERT_EQ(sdrio_tx_config(0, 7.05e6, 48000, 20000, 50), 0);
        ASSERT_EQ(sdrio_start_tx_stream(0, kSdrioMaxSamples), 0);
        ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    }
};

// Whether every sample from `first` to `last` is zero.
bool silent(std::vector<sdrio_sample>::const_iterator first, std::vector<sdrio_sample>::const_iterator last)
{
    return std::all_of(first, last, [](const sdrio_sample &s) { return s.i == 0 && s.q == 0; });
}

bool only_loopback()
{
    ifaddrs *head = nullptr;
    if (getifaddrs(&head) != 0)
        return false;
    bool only = true;
    for (ifaddrs *a = head; a; a = a->ifa_next)
        only = only && std::string(a->ifa_name) == "lo";
    freeifaddrs(head);
    return only;
}

hermes_sim::Options counting(double speed = 1.0)
{
    hermes_sim::Options options;
    options.signal = hermes_sim::Signal::Count;
    options.speed = speed;
    return options;
}

TEST_F(HermesLink, OpenDiscoversTheSimulatedRadioAndStartsBothThreads)
{
    start_radio();
    open_radio();
    EXPECT_GE(radio->discovery_requests(), 1);
    EXPECT_TRUE(log.has("Discovery received from 127.0.0.2 MAC 02-00-00-00-00-01"));
    EXPECT_TRUE(log.has("Board Type: 1 Vers: 3.3 Receivers: 2"));
    EXPECT_TRUE(log.has("Hermes transmit service (host:127.0.0.2 port:1024 prot:udp)"));
    EXPECT_TRUE(log.has("Hermes Open status=0"));
    EXPECT_TRUE(wait_until([&] { return log.has("Hermes RxThread running...") && log.has("Hermes TxThread running..."); }));
    ASSERT_NE(hermes_link::device(), nullptr);
    EXPECT_TRUE(hermes_link::device()->has_rx_worker());
    EXPECT_TRUE(hermes_link::device()->has_tx_worker());
}

TEST_F(HermesLink, ConfigurationSendsItsCommandsInOrderWithContiguousSequence)
{
    start_radio();
    open_radio();
    EXPECT_EQ(sdrio_gpio_config(0), 0);
    EXPECT_EQ(sdrio_rx_config(0, 7.1e6, 192000, 150000, 4, true), 0);
    EXPECT_EQ(sdrio_rx_config(1, 7.2e6, 192000, 150000, 4, true), 0);
    EXPECT_EQ(sdrio_tx_config(0, 7.05e6, 48000, 20000, 50), 0);
    EXPECT_EQ(sdrio_gpio_write(0, 5), 0);
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() >= 9; }));
    const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
    ASSERT_EQ(frames.size(), 9u);
    // Before START each setter sends its own frame.
    const struct { uint8_t c0; uint32_t value; uint32_t config; } expected[] = {
        {0x00, 0xE600000C, 0xE600000C},  // rx 1 rate; the nominal front end from the open
        {0x14, 0x0000003B, 0xE600010C},  // rx 1 gain 4: 37 dB down, Alex 10 + step 27 dB
        {0x04, 7100000, 0xE600010C},
        {0x00, 0xE600010C, 0xE600010C},  // rx 2
        {0x14, 0x0000003B, 0xE600010C},  // rx 2 gain 4: its step attenuator rides in STEP_ATTN
        {0x06, 7200000, 0xE600010C},
        {0x12, 0x00400802, 0xE600010C},  // tx gain while unkeyed: drive 0; 40 m filters
        {0x02, 7050000, 0xE600010C},
        {0x12, 0x00400802, 0xE60A010C},  // filter board 5 on the open-collector outputs
    };
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].sequence, k) << k;
        EXPECT_EQ(frames[k].c0[1], expected[k].c0) << k;
        EXPECT_EQ(frames[k].value[1], expected[k].value) << k;
        EXPECT_EQ(frames[k].c0[0], 0x00) << k;
        EXPECT_EQ(frames[k].value[0], expected[k].config) << k;
    }
    EXPECT_TRUE(log.has("Configuring GPIO channel=0"));
    EXPECT_TRUE(log.has("C0: 14 C1: 00 C2: 00 C3: 00 C4: 3b"));
}

TEST_F(HermesLink, BothReceiversArriveWholeAndAlignedAt192k)
{
    start_radio(counting());
    stream(192000);
    ASSERT_TRUE(wait_until([&] { return radio->starts() == 1; }));
    EXPECT_EQ(radio->rate(), 192000);
    EXPECT_EQ(read_counting(192000), 0);  // one second of signal
    // Receiver 2 starts on the same sample as receiver 1.
    EXPECT_EQ(next[0], next[1]);
}

// Receiver 2 streaming while only receiver 1 is read (RX2 on with nothing
// demodulating it) is no loss: its ring is not kept, nothing is counted or
// logged, and read again it delivers the radio's samples whole. The rings
// hold half a second: a reader that stalls less than that loses nothing and
// catches up; one that stalls longer has what both rings drop counted.
TEST_F(HermesLink, AReceiverNobodyReadsIsNotKeptAndAStallIsCountedOnlyPastTheRings)
{
    start_radio(counting());
    stream(384000);
    ASSERT_TRUE(wait_until([&] { return radio->adc_assigned(); }));
    std::vector<sdrio_sample> block(4096);
    for (int64_t done = 0; done < 384000 * 2; done += int64_t(block.size()))  // 2 s: 4 rings' worth
        ASSERT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.rx_dropped[1], 0u);
    EXPECT_EQ(stats.rx_dropped[0], 0u);
    EXPECT_FALSE(log.has("receive ring 2 full"));
    EXPECT_EQ(log.count("receiver 2 is not read"), 1);

    // Both read again, as diversity reads them, across a stall of 0.4 s.
    int64_t next_of[2] = {-1, -1};
    for (int k = 0; k < 48; ++k) {
        if (k == 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(sdrio_read(channel, block.data(), int(block.size())), 0);
            EXPECT_EQ(hermes_link::pattern_breaks(block.data(), int(block.size()), channel, next_of[channel]), 0)
                << k << " " << channel;
        }
    }
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.rx_dropped[0], 0u);
    EXPECT_EQ(stats.rx_dropped[1], 0u);

    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // neither read, past the rings' half second
    hermes_link::get_statistics(&stats);
    EXPECT_GT(stats.rx_dropped[0], 0u);
    EXPECT_GT(stats.rx_dropped[1], 0u);
}

// Pairs arrive Q first: a tone above the receiver frequency turns forward.
TEST_F(HermesLink, ToneArrivesAtItsOffset)
{
    hermes_sim::Options options;
    options.tone_offset_hz[0] = 1000.0;
    options.tone_offset_hz[1] = -2500.0;
    options.amplitude = 0.5;  // the front end at gain 10 leaves it so
    start_radio(options);
    stream(96000);
    ASSERT_TRUE(wait_until([&] { return radio->adc_assigned(); }));
    std::vector<sdrio_sample> buffer(9600);
    for (int channel = 0; channel < 2; ++channel) {
        ASSERT_EQ(sdrio_read(channel, buffer.data(), int(buffer.size())), 0);  // may begin with zeros
        ASSERT_EQ(sdrio_read(channel, buffer.data(), int(buffer.size())), 0);
        double turn = 0.0, power = 0.0;
        for (size_t k = 1; k < buffer.size(); ++k) {
            const std::complex<double> a(buffer[k - 1].i, buffer[k - 1].q), b(buffer[k].i, buffer[k].q);
            turn += std::arg(b * std::conj(a));
            power += std::norm(b);
        }
        const double hz = turn / double(buffer.size() - 1) * 96000.0 / (2.0 * M_PI);
        EXPECT_NEAR(hz, options.tone_offset_hz[channel], 0.5) << channel;
        EXPECT_NEAR(std::sqrt(power / double(buffer.size() - 1)), 0.5, 0.001) << channel;
    }
}

// AIN5 = 0 is a radio with no reading of its sensor: no temperature, not
// the -50 C the formula gives for it.
TEST_F(HermesLink, TemperatureReadsFromTheRadiosStatus)
{
    for (uint16_t ain5 : {uint16_t(1000), uint16_t(0)}) {
        hermes_sim::Options options;
        options.ain5 = ain5;
        start_radio(options);
        stream(48000);
        std::vector<sdrio_sample> buffer(480);
        ASSERT_EQ(sdrio_read(0, buffer.data(), int(buffer.size())), 0);
        double celsius = 0.0;
        if (ain5 != 0) {
            EXPECT_EQ(hermes_link::device()->get_temperature(0, &celsius), SDRIO_OK);
            EXPECT_NEAR(celsius, 29.59, 0.005);
        } else {
            EXPECT_EQ(hermes_link::device()->get_temperature(0, &celsius), SDRIO_ERROR);
            EXPECT_TRUE(std::isnan(celsius)) << celsius;
        }
        sdrio_close(0);
        radio.reset();
    }
}

// Transmit samples the radio must read: a ramp through full scale and beyond.
std::vector<sdrio_sample> ramp(int count)
{
    std::vector<sdrio_sample> samples(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        samples[size_t(k)] = {float(-1.2 + 2.4 * k / count), float(0.7 * std::sin(k * 0.01))};
    return samples;
}

int16_t expected_component(float v)
{
    return int16_t(std::clamp(std::lround(double(v) * 32767.0), -32767L, 32767L));
}

// The index of the first frame from `from` on that carries samples, or -1.
long first_with_samples(const std::vector<hermes_sim::TxFrame> &frames, size_t from)
{
    for (size_t f = from; f < frames.size(); ++f)
        for (int n = 0; n < 126; ++n)
            if (frames[f].i[n] != 0 || frames[f].q[n] != 0)
                return long(f);
    return -1;
}

// A source faster than the radio (a microphone that never waits) writes
// more than the ring holds: each write waits for room at the radio's pace,
// so every sample goes out once, in order, and nothing is dropped.
TEST_F(HermesLink, WritesFasterThanTheRadioWaitForRoomAndDropNothing)
{
    ASSERT_NO_FATAL_FAILURE(stream_keyed());
    const size_t before = radio->tx_frames().size();

    const int frames_per_block = 120, blocks = 3;  // 45 360 samples, more than the ring's 32 768
    const std::vector<sdrio_sample> samples = ramp(126 * frames_per_block * blocks);
    for (int b = 0; b < blocks; ++b) {
        std::vector<sdrio_sample> block(samples.begin() + 126 * frames_per_block * b,
                                        samples.begin() + 126 * frames_per_block * (b + 1));
        EXPECT_EQ(sdrio_write(0, block.data(), int(block.size())), 0);
    }
    const int frames = frames_per_block * blocks;
    long first = -1;
    ASSERT_TRUE(wait_until([&] {
        const auto all = radio->tx_frames();
        first = first_with_samples(all, before);
        return first >= 0 && all.size() >= size_t(first) + frames;
    }));
    const std::vector<hermes_sim::TxFrame> sent = radio->tx_frames();
    for (int f = 0; f < frames; ++f)
        for (int n = 0; n < 126; ++n) {
            const sdrio_sample &s = samples[size_t(126 * f + n)];
            ASSERT_EQ(sent[size_t(first + f)].i[n], expected_component(s.i)) << f << " " << n;
            ASSERT_EQ(sent[size_t(first + f)].q[n], expected_component(s.q)) << f << " " << n;
        }
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.tx_dropped, 0u);
}

TEST_F(HermesLink, KeyedWritesGoOutInOrderInTheStreamWithTheRoundKeyed)
{
    ASSERT_NO_FATAL_FAILURE(stream_keyed());
    ASSERT_EQ(sdrio_set_tx_gain(0, 150), 0);  // beyond 100 %: held at full drive
    ASSERT_EQ(sdrio_set_tx_gain(0, 50), 0);   // keyed: drive 127
    const size_t before = radio->tx_frames().size();

    const int frames = 40;
    std::vector<sdrio_sample> samples = ramp(126 * frames);
    EXPECT_EQ(sdrio_write(0, samples.data(), int(samples.size())), 0);
    long first = -1;
    ASSERT_TRUE(wait_until([&] {
        const auto all = radio->tx_frames();
        first = first_with_samples(all, before);
        return first >= 0 && all.size() >= size_t(first) + frames + 2 * kHermesRoundSteps;
    }));
    const std::vector<hermes_sim::TxFrame> sent = radio->tx_frames();
    for (int f = 0; f < frames; ++f) {
        const hermes_sim::TxFrame &frame = sent[size_t(first + f)];
        EXPECT_EQ(frame.sequence, sent[size_t(first)].sequence + uint32_t(f)) << f;
        for (int n = 0; n < 126; ++n) {
            const sdrio_sample &s = samples[size_t(126 * f + n)];
            ASSERT_EQ(frame.i[n], expected_component(s.i)) << f << " " << n;
            ASSERT_EQ(frame.q[n], expected_component(s.q)) << f << " " << n;
        }
    }
    // Then the ring ran dry: one underrun, counted, and silence after it.
    EXPECT_EQ(first_with_samples(sent, size_t(first + frames)), -1);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.tx_underruns, 1u);
    EXPECT_TRUE(log.has("Hermes transmit underrun"));

    // Keyed, every frame has MOX in both C0 and the round goes through
    // every register, the drive at 127 with exactly one filter each way.
    std::set<uint8_t> codes;
    for (size_t f = size_t(first); f < sent.size(); ++f) {
        EXPECT_EQ(sent[f].c0[0], 0x01) << f;
        EXPECT_EQ(sent[f].c0[1] & 0x01, 0x01) << f;
        codes.insert(uint8_t(sent[f].c0[1] & 0xFE));
        if ((sent[f].c0[1] & 0xFE) == 0x12) {
            EXPECT_EQ(sent[f].value[1] >> 24, 127u);
            EXPECT_EQ((sent[f].value[1] >> 16) & 0xFF, 0x40u);  // no Apollo bit
            EXPECT_EQ(__builtin_popcount((sent[f].value[1] >> 8) & 0xFF), 1);
            EXPECT_EQ(__builtin_popcount(sent[f].value[1] & 0xFF), 1);
        }
    }
    EXPECT_EQ(codes.size(), size_t(kHermesRoundSteps));

    // A filter change while keyed reaches the radio in the next frames.
    ASSERT_EQ(sdrio_gpio_write(0, 3), 0);
    ASSERT_TRUE(wait_until([&] { return ((radio->register_value(0x00) >> 16) & 0xFF) == 0x06; }));
    EXPECT_EQ(radio->register_value(0x12) >> 24, 127u);
}

TEST_F(HermesLink, KeyingWithoutTheTransmitStreamSendsSilenceAndNoDrive)
{
    start_radio();
    stream(48000);
    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    ASSERT_EQ(sdrio_set_tx_gain(0, 50), 0);
    const size_t before = radio->tx_frames().size();
    std::vector<sdrio_sample> samples = ramp(126 * 4);
    EXPECT_EQ(sdrio_write(0, samples.data(), int(samples.size())), 0);
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() >= before + 3 * kHermesRoundSteps; }));
    EXPECT_EQ(first_with_samples(radio->tx_frames(), before), -1);
    EXPECT_EQ(radio->register_value(0x12) >> 24, 0u);
}

// The registers of one whole round, by code, from the frames after `from`.
std::map<uint8_t, uint32_t> one_round(const std::vector<hermes_sim::TxFrame> &frames, size_t from)
{
    std::map<uint8_t, uint32_t> round;
    for (size_t f = from; f < frames.size() && round.size() < size_t(kHermesRoundSteps); ++f)
        round.emplace(frames[f].c0[1], frames[f].value[1]);
    return round;
}

TEST_F(HermesLink, UnkeyBringsBackEveryReceiveRegisterAndLeavesNothingStale)
{
    start_radio(counting());
    stream(48000);
    ASSERT_EQ(sdrio_set_rx_antenna(0, "ANT2"), 0);
    ASSERT_EQ(sdrio_tx_config(0, 14.2e6, 48000, 20000, 0), 0);
    ASSERT_EQ(sdrio_set_tx_antenna(0, "ANT3"), 0);
    ASSERT_EQ(sdrio_start_tx_stream(0, kSdrioMaxSamples), 0);
    size_t mark = radio->tx_frames().size();
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() >= mark + 3 * kHermesRoundSteps; }));
    const std::map<uint8_t, uint32_t> before = one_round(radio->tx_frames(), mark + kHermesRoundSteps);
    ASSERT_EQ(before.size(), size_t(kHermesRoundSteps));
    EXPECT_EQ(radio->front_end().relay, 1);  // receiving on ANT2

    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    ASSERT_EQ(sdrio_set_tx_gain(0, 40), 0);
    std::vector<sdrio_sample> samples = ramp(126 * 3 + 50);
    sdrio_write(0, samples.data(), int(samples.size()));
    ASSERT_TRUE(wait_until(
        [&] { return radio->front_end().relay == 2 && (radio->register_value(0x12) >> 24) == 102; }));
    // Keyed on 20 m: the transmit frequency's filters.
    EXPECT_EQ(radio->front_end().low_pass, 0x01);
    QThread::msleep(300);  // keyed and not reading: nothing may pile up
    const uint64_t sent_at_unkey = radio->frames_sent();

    // Frames keyed before the unkey may still be on their way to the radio:
    // the unkey's own frames begin with the first that carries MOX off.
    mark = radio->tx_frames().size();
    ASSERT_EQ(sdrio_set_channel_mode(0, 0), 0);
    size_t unkeyed = mark;
    ASSERT_TRUE(wait_until([&] {
        const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
        while (unkeyed < frames.size() && (frames[unkeyed].c0[0] & 1) != 0)
            ++unkeyed;
        return frames.size() >= unkeyed + 1 + kHermesRoundSteps;
    }));
    const std::vector<hermes_sim::TxFrame> after = radio->tx_frames();
    // That first frame after unkey carries MOX off, and the drive register
    // goes out at once with drive 0.
    EXPECT_EQ(after[unkeyed].c0[0], 0x00);
    EXPECT_EQ(after[unkeyed].c0[1], 0x12);
    EXPECT_EQ(after[unkeyed].value[1] >> 24, 0u);
    EXPECT_EQ(one_round(after, unkeyed + 1), before);
    EXPECT_EQ(radio->front_end().relay, 1);

    // The 50 samples left over from before are gone: 76 more make no frame.
    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    std::vector<sdrio_sample> more = ramp(76);
    mark = radio->tx_frames().size();
    sdrio_write(0, more.data(), int(more.size()));
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() >= mark + 40; }));
    EXPECT_EQ(first_with_samples(radio->tx_frames(), mark), -1);
    ASSERT_EQ(sdrio_set_channel_mode(0, 0), 0);

    // What receiver 1 hears next was received after the unkey, not before.
    std::vector<sdrio_sample> block(72);
    ASSERT_EQ(sdrio_read(0, block.data(), 72), 0);
    EXPECT_GE(count_of(block[0], 0), (int64_t(sent_at_unkey) - 30) * 72);
}

// A write still waiting for room when the radio is unkeyed queues nothing
// more: the next keying opens with its own audio, not the end of the last.
TEST_F(HermesLink, AWriteWaitingAtUnkeyLeavesNothingForTheNextKeying)
{
    ASSERT_NO_FATAL_FAILURE(stream_keyed());
    // More than the ring holds: the write waits while the radio takes room.
    std::vector<sdrio_sample> old(size_t(HermesTxRing::kCapacity + 126 * 100), sdrio_sample{0.5f, 0.5f});
    std::thread writer([&] { sdrio_write(0, old.data(), int(old.size())); });
    QThread::msleep(50);
    ASSERT_EQ(sdrio_set_channel_mode(0, 0), 0);
    writer.join();
    // The frames keyed before the unkey have reached the radio.
    const size_t at_unkey = radio->tx_frames().size();
    ASSERT_TRUE(wait_until([&] {
        const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
        return frames.size() >= at_unkey + 20 && (frames.back().c0[0] & 1) == 0;
    }));

    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    std::vector<sdrio_sample> fresh = ramp(126 * 10);
    const size_t mark = radio->tx_frames().size();
    EXPECT_EQ(sdrio_write(0, fresh.data(), int(fresh.size())), 0);
    long first = -1;
    ASSERT_TRUE(wait_until([&] { return (first = first_with_samples(radio->tx_frames(), mark)) >= 0; }));
    const hermes_sim::TxFrame frame = radio->tx_frames()[size_t(first)];
    EXPECT_EQ(frame.i[0], expected_component(fresh[0].i));
    EXPECT_EQ(frame.q[0], expected_component(fresh[0].q));
    EXPECT_FALSE(log.has("Hermes transmit ring full"));
    ASSERT_EQ(sdrio_set_channel_mode(0, 0), 0);
}

TEST_F(HermesLink, StopAndCloseEndBothThreadsPromptly)
{
    start_radio(counting());
    stream(192000);
    EXPECT_EQ(read_counting(4096), 0);
    EXPECT_EQ(sdrio_stop_rx_stream(0), 0);
    EXPECT_TRUE(wait_until([&] { return radio->stops() == 1; }));
    const std::shared_ptr<HermesDevice> device = hermes_link::device();
    ASSERT_NE(device, nullptr);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_close(0), 0);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(device->has_rx_worker());
    EXPECT_FALSE(device->has_tx_worker());
    EXPECT_TRUE(log.has("Hermes Close status=0"));
    EXPECT_FALSE(log.has("did not acknowledge"));
    // Reads after close fail at once instead of waiting.
    std::vector<sdrio_sample> block(64);
    EXPECT_EQ(sdrio_read(0, block.data(), 64), SDRIO_ERROR);
}

struct FaultCase {
    const char *name;
    Fault fault;
    const char *line;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class HermesFault : public HermesLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HermesFault, BadDatagramsAreDroppedWithALineAndTheStreamStaysWhole)
{
    start_radio(counting());
    radio->set_fault(GetParam().fault, 20);
    stream(192000);
    EXPECT_EQ(read_counting(96000), 0);
    EXPECT_TRUE(log.has(GetParam().line));
    // Lines that repeat with every bad datagram are held to one a second.
    EXPECT_LE(log.count(GetParam().line), 3);
    // Only a frame numbered out of turn leaves a gap in the count.
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    if (GetParam().fault != Fault::SequenceJump) {
        EXPECT_EQ(stats.frames_lost, 0u);
    }
}

// Frames lost on the way are counted, with the samples they held, and
// logged at a limited rate.
TEST_F(HermesLink, LostFramesAreCountedAsLostSamples)
{
    start_radio(counting());
    radio->set_fault(Fault::Gap, 10);
    stream(192000);
    const int64_t breaks = read_counting(192000);
    radio->set_fault(Fault::None);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_GT(stats.frames_lost, 100u);
    EXPECT_EQ(stats.samples_lost, stats.frames_lost * 72);
    EXPECT_LE(stats.frames_lost, radio->frames_skipped());
    EXPECT_GE(breaks, int64_t(stats.frames_lost) - 2);  // each gap breaks the pattern once
    EXPECT_TRUE(log.has("Hermes lost 1 frames from the radio"));
    EXPECT_LE(log.count("Hermes lost"), 3);
    sdrio_stop_rx_stream(0);
    EXPECT_TRUE(log.has("Hermes stream: "));
}

// Another sender on the radio's address and port sends frames numbered at
// random with a full-scale carrier, a third as many as the radio's: none of
// them reaches a receiver (the count runs on unbroken), each is counted as
// left out, and none passes for lost frames.
TEST_F(HermesLink, FramesForgedWithTheRadiosAddressStayOutOfTheStream)
{
    start_radio(counting());
    stream(192000);
    EXPECT_EQ(read_counting(19200), 0);
    hermes_sim::Forger forger;
    std::string error;
    ASSERT_TRUE(forger.start("127.0.0.2", 1024, radio->host(), 900, &error)) << error;
    EXPECT_EQ(read_counting(192000), 0);
    forger.stop();
    EXPECT_GT(forger.sent(), 300u);
    hermes_statistics stats{};
    // The last ones sent may still be on their way.
    EXPECT_TRUE(wait_until([&] {
        hermes_link::get_statistics(&stats);
        return stats.frames_out_of_sequence >= forger.sent();
    }));
    EXPECT_EQ(stats.frames_out_of_sequence, forger.sent());
    EXPECT_EQ(stats.frames_lost, 0u);
    const sdrio_damage damage = sdrio_stream_damage(0);
    EXPECT_EQ(damage.out_of_sequence, stats.frames_out_of_sequence);
    EXPECT_TRUE(log.has("Hermes left out a frame numbered"));
    EXPECT_LE(log.count("Hermes left out a frame numbered"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HermesFault,
    ::testing::Values(FaultCase{"short", Fault::Short, "ignored a 1031-byte datagram that is not a data frame"},
                      FaultCase{"long", Fault::Long, "dropped an oversize datagram of 1100 bytes"},
                      FaultCase{"badSync", Fault::BadSync, "ignored a 1032-byte datagram that is not a data frame"},
                      FaultCase{"sequenceJump", Fault::SequenceJump, "Rx Sequence error"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HermesLink, SilenceEndsAReadWithAnErrorAndTheLinkRecovers)
{
    start_radio(counting());
    stream(48000);
    EXPECT_EQ(read_counting(4096), 0);
    radio->set_fault(Fault::Silence);
    std::vector<sdrio_sample> block(4800);
    sdrio_read(0, block.data(), int(block.size()));  // drains what was queued
    std::fill(block.begin(), block.end(), sdrio_sample{9.0f, 9.0f});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), SDRIO_ERROR);
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(silent(block.begin(), block.end()));
    EXPECT_TRUE(log.has("Hermes read channel=0: no samples from the radio for 1000 ms"));

    radio->set_fault(Fault::None);
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    EXPECT_GE(count_of(block[0], 0), 0);
}

// Keyed, the driver keeps no receive samples: a read waiting for them when
// the radio is keyed ends then, short and cleared, instead of holding the
// SDR thread from its first transmit block for the read's whole time-out.
TEST_F(HermesLink, KeyingEndsAWaitingReadAtOnce)
{
    start_radio(counting());
    stream(48000);
    EXPECT_EQ(read_counting(4096), 0);
    // Two seconds of the stream: the read is still waiting when keyed.
    std::vector<sdrio_sample> block(96000, sdrio_sample{9.0f, 9.0f});
    std::atomic<int64_t> returned_ms{-1};
    int status = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread reader([&] {
        status = sdrio_read(0, block.data(), int(block.size()));
        returned_ms = timer.elapsed();
    });
    QThread::msleep(100);
    const int64_t keyed_ms = timer.elapsed();
    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    reader.join();
    EXPECT_EQ(status, SDRIO_ERROR);
    EXPECT_LT(returned_ms - keyed_ms, kHermesReadTimeoutMs / 2);
    EXPECT_FALSE(log.has("no samples from the radio"));
    EXPECT_TRUE(silent(block.end() - 48000, block.end()));

    // Back on receive the stream reads whole again.
    ASSERT_EQ(sdrio_set_channel_mode(0, 0), 0);
    next[0] = next[1] = -1;
    EXPECT_EQ(read_counting(4096), 0);
}

// The operator names the radio in the device arguments: it is asked
// directly, and one on loopback is reached from loopback, with no wired
// adapter on the machine.
TEST_F(HermesLink, DeviceArgumentsNameTheRadioDirectly)
{
    hermes_discovery::ask_by_broadcast();
    adapter_set_provider([](std::vector<AdapterInfo> &out) {
        out.clear();
        return true;
    });
    start_radio();
    ASSERT_EQ(sdrio_open(0, "hermes", "type=hermes,addr=127.0.0.2"), 0);
    EXPECT_TRUE(log.has("Discovery received from 127.0.0.2 MAC 02-00-00-00-00-01"));
    EXPECT_TRUE(log.has("Sending Discovery command to the radio at (127.0.0.2) named in the device arguments"));
    EXPECT_FALSE(log.has("Broadcasting"));
    ASSERT_EQ(sdrio_rx_config(0, 7.1e6, 48000, 150000, 10, false), 0);
    ASSERT_EQ(sdrio_start_rx_stream(0, kSdrioMaxSamples), 0);
    std::vector<sdrio_sample> block(1024);
    EXPECT_EQ(sdrio_read(0, block.data(), 1024), 0);
}

// Another program holding the radio port on the local address (a second
// SDR program, a second console on another radio) does not stop the open:
// discovery goes out from any free port and the radio answers there.
TEST_F(HermesLink, ARadioPortHeldOnTheLocalAddressDoesNotStopTheOpen)
{
    const struct {
        const char *name;
        const char *args;
        bool no_adapter;  // nor the test's discovery targets
    } cases[] = {
        {"radio named, no adapter", "type=hermes,addr=127.0.0.2", true},
        {"radio named, the loopback adapter", "type=hermes,addr=127.0.0.2", false},
        {"radio found by the discovery targets", "type=hermes", false},
    };
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in held{};
    held.sin_family = AF_INET;
    held.sin_port = htons(1024);
    inet_pton(AF_INET, "127.0.0.1", &held.sin_addr);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&held), sizeof held), 0);
    start_radio();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.no_adapter) {
            hermes_discovery::ask_by_broadcast();
            adapter_set_provider([](std::vector<AdapterInfo> &out) {
                out.clear();
                return true;
            });
        }
        ASSERT_EQ(sdrio_open(0, "hermes", c.args), 0);
        EXPECT_TRUE(log.has("Discovery received from 127.0.0.2"));
        ASSERT_EQ(sdrio_rx_config(0, 7.1e6, 48000, 150000, 10, false), 0);
        ASSERT_EQ(sdrio_start_rx_stream(0, kSdrioMaxSamples), 0);
        std::vector<sdrio_sample> block(1024);
        EXPECT_EQ(sdrio_read(0, block.data(), 1024), 0);
        sdrio_close(0);
        ASSERT_TRUE(wait_until([&] { return !radio->streaming(); })) << "a streaming radio answers busy";
        hermes_link::use_loopback();
        log.clear();
    }
    close(holder);
}

TEST_F(HermesLink, DeviceAddressThatIsNoIpv4AddressFailsTheOpen)
{
    hermes_discovery::ask_by_broadcast();
    start_radio();
    EXPECT_EQ(sdrio_open(0, "hermes", "type=hermes,addr=radio.local"), SDRIO_ERROR);
    EXPECT_TRUE(log.has("Hermes: device address \"radio.local\" is not an IPv4 address"));
    EXPECT_EQ(radio->discovery_requests(), 0);
}

TEST_F(HermesLink, NoRadioMeansABoundedCleanlyFailedOpen)
{
    hermes_sim::Options silent;
    silent.answer_discovery = false;
    start_radio(silent);
    const int sockets = open_sockets();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_open(0, "hermes", ""), SDRIO_ERROR);
    EXPECT_LT(timer.elapsed(), kHermesDiscoveryRounds * kHermesDiscoveryWaitMs + 1000);
    EXPECT_EQ(radio->discovery_requests(), kHermesDiscoveryRounds);
    EXPECT_TRUE(log.has("Hermes Open status=-1"));
    EXPECT_EQ(hermes_link::device(), nullptr);
    EXPECT_EQ(open_sockets(), sockets);
}

// Answers every discovery request on the radio's address with `reply`.
class FakeResponder {
public:
    explicit FakeResponder(std::vector<uint8_t> reply) : reply_(std::move(reply))
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(1024);
        inet_pton(AF_INET, kRadioAddress, &a.sin_addr);
        bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        timeval tv{0, 20000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        thread_ = std::thread([this] {
            while (running_) {
                uint8_t buffer[128];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                if (recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length) > 0)
                    sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
            }
        });
    }
    ~FakeResponder()
    {
        running_ = false;
        thread_.join();
        close(fd_);
    }
    bool bound_ = false;

private:
    std::vector<uint8_t> reply_;
    int fd_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

TEST_F(HermesLink, AStray60ByteDatagramIsNoRadio)
{
    std::vector<uint8_t> stray(60, 0x11);
    FakeResponder responder(stray);
    ASSERT_TRUE(responder.bound_);
    EXPECT_EQ(sdrio_open(0, "hermes", ""), SDRIO_ERROR);
    EXPECT_FALSE(log.has("Discovery received"));
    EXPECT_TRUE(log.has("Discovery ignored a 60-byte datagram"));
}

TEST_F(HermesLink, ABusyRadioIsPassedOverWithALine)
{
    hermes_sim::Options busy;
    busy.reply_type = 0x03;
    start_radio(busy);
    EXPECT_EQ(sdrio_open(0, "hermes", ""), SDRIO_ERROR);
    EXPECT_TRUE(log.has("Hermes: the radio at 127.0.0.2 is busy (streaming to another host) and is passed over"));
    EXPECT_EQ(radio->starts(), 0);
}

// Discovery with radios on two loopback addresses: every answer is
// collected and logged, and a free radio taken, the named one first.
struct DiscoveryCase {
    const char *name;
    uint8_t reply[2];  // 127.0.0.2, 127.0.0.3: 0x02 free, 0x03 busy, 0 absent
    const char *args;
    const char *taken;
};

void PrintTo(const DiscoveryCase &c, std::ostream *os) { *os << c.name; }

class HermesDiscovery : public HermesLink, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(HermesDiscovery, EveryReplyIsCollectedAndAFreeRadioTaken)
{
    const DiscoveryCase &c = GetParam();
    hermes_discovery::ask_at<hermes_discovery::kTwoRadios>();
    std::unique_ptr<hermes_sim::Radio> radios[2];
    const char *addresses[2] = {"127.0.0.2", "127.0.0.3"};
    for (int k = 0; k < 2; ++k) {
        if (c.reply[k] == 0)
            continue;
        hermes_sim::Options options = counting();
        options.address = addresses[k];
        options.reply_type = c.reply[k];
        options.mac_last = uint8_t(k + 1);
        radios[k] = std::make_unique<hermes_sim::Radio>(options);
        std::string error;
        ASSERT_TRUE(radios[k]->start(&error)) << error;
    }
    ASSERT_EQ(sdrio_open(0, "hermes", c.args), 0);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(log.has(std::string("Discovery received from ") + addresses[k]), c.reply[k] != 0) << k;
    EXPECT_TRUE(log.has(std::string("Hermes transmit service (host:") + c.taken));
    const int taken = std::string(c.taken) == addresses[0] ? 0 : 1;
    ASSERT_EQ(sdrio_rx_config(0, 7.1e6, 48000, 150000, 10, false), 0);
    ASSERT_EQ(sdrio_start_rx_stream(0, kSdrioMaxSamples), 0);
    std::vector<sdrio_sample> block(4096);
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    EXPECT_EQ(radios[taken]->starts(), 1);
    if (radios[1 - taken]) {
        EXPECT_EQ(radios[1 - taken]->starts(), 0);
    }
    sdrio_close(0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HermesDiscovery,
    ::testing::Values(DiscoveryCase{"busyThenFree", {0x03, 0x02}, "", "127.0.0.3"},
                      DiscoveryCase{"freeThenBusy", {0x02, 0x03}, "", "127.0.0.2"},
                      DiscoveryCase{"twoFreeTheNamedOne", {0x02, 0x02}, "type=hermes,addr=127.0.0.3", "127.0.0.3"},
                      DiscoveryCase{"namedOneBusy", {0x02, 0x03}, "type=hermes,addr=127.0.0.3", "127.0.0.2"},
                      DiscoveryCase{"namedOneAbsent", {0x02, 0}, "addr=127.0.0.3", "127.0.0.2"}),
    [](const auto &info) { return std::string(info.param.name); });

// Sends datagrams of every size to the driver's discovery port (the one
// the radio saw its request come from) as fast as it can while it lives.
class Flood {
public:
    explicit Flood(const hermes_sim::Radio &radio)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.4", &a.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        thread_ = std::thread([this, &radio] {
            while (running_ && radio.discovery_port() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(radio.discovery_port());
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            std::vector<uint8_t> junk(1100, 0xEF);
            for (size_t n = 0; running_; n = (n + 7) % junk.size()) {
                junk[1] = n % 2 ? 0xFE : 0x00;
                junk[2] = uint8_t(2 + n % 2);  // EF FE 02 and 03 among them, never at 60 bytes with both
                sendto(fd_, junk.data(), n == 60 ? 61 : n, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
                ++sent_;
            }
        });
    }
    ~Flood()
    {
        running_ = false;
        thread_.join();
        close(fd_);
    }
    uint64_t sent() const { return sent_; }

private:
    int fd_;
    std::atomic<bool> running_{true};
    std::atomic<uint64_t> sent_{0};
    std::thread thread_;
};

// The radio lets the first request go unanswered, so the flood is on when
// the second one goes out.
TEST_F(HermesLink, AGarbageFloodNeverFailsTheOpen)
{
    hermes_sim::Options late;
    late.unanswered_discoveries = 1;
    start_radio(late);
    Flood flood(*radio);
    EXPECT_EQ(sdrio_open(0, "hermes", ""), 0);
    EXPECT_GT(flood.sent(), 1000u);
    EXPECT_TRUE(log.has("Discovery received from 127.0.0.2"));
    EXPECT_TRUE(log.has("no radio's reply"));
    EXPECT_LE(log.count("no radio's reply"), 3);
}

TEST_F(HermesLink, DataFromAnyoneButTheRadioIsIgnored)
{
    start_radio(counting());
    stream(96000);
    EXPECT_EQ(read_counting(4096), 0);
    // A well-formed frame of foreign samples from another address and from
    // the radio's address but another port.
    std::vector<uint8_t> frame(1032, 0);
    frame[0] = 0xEF, frame[1] = 0xFE, frame[2] = 0x01, frame[3] = 0x06;
    for (int at : {8, 520})
        frame[at] = frame[at + 1] = frame[at + 2] = 0x7F;
    frame[16] = 0x55;
    const struct { const char *address; int port; } senders[] = {{"127.0.0.3", 1024}, {kRadioAddress, 1025}};
    for (const auto &sender : senders) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{}, to{};
        a.sin_family = to.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(sender.port));
        inet_pton(AF_INET, sender.address, &a.sin_addr);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        to.sin_port = htons(radio->host_data_port());
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        for (int k = 0; k < 20; ++k)
            sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        close(fd);
    }
    EXPECT_EQ(read_counting(9600), 0);
}

TEST_F(HermesLink, ASecondOpenClosesTheFirstAndLeavesNoDescriptor)
{
    start_radio();
    open_radio();
    EXPECT_EQ(sdrio_open(0, "hermes", ""), 0);
    EXPECT_TRUE(log.has("closing the radio that is still open"));
    // Counted once both threads of each open run.
    const auto threads_of_opens = [&](int opens) {
        return wait_until([&] {
            return log.count("Hermes RxThread running...") == opens && log.count("Hermes TxThread running...") == opens;
        });
    };
    ASSERT_TRUE(threads_of_opens(2));
    const int sockets = open_sockets();
    EXPECT_EQ(sdrio_open(0, "hermes", ""), 0);
    ASSERT_TRUE(threads_of_opens(3));
    EXPECT_EQ(open_sockets(), sockets);
    EXPECT_EQ(radio->discovery_requests(), 3);
}

// Without the test's addresses the requests go to the adapter's subnet
// broadcast and to the limited broadcast. Only where nothing but loopback
// exists, so no request can leave the computer.
TEST_F(HermesLink, DiscoveryBroadcastsToTheSubnetAndTheLimitedBroadcast)
{
    if (!only_loopback())
        GTEST_SKIP() << "not in a private network namespace";
    hermes_discovery::ask_by_broadcast();
    adapter_set_provider([](std::vector<AdapterInfo> &out) {
        out = {{"Ethernet", {{AF_INET, "127.0.0.1", 8}}}};
        return true;
    });
    EXPECT_EQ(sdrio_open(0, "hermes", ""), SDRIO_ERROR);
    EXPECT_EQ(log.count("Broadcasting Discovery command to (127.255.255.255)"), kHermesDiscoveryRounds);
    EXPECT_EQ(log.count("Broadcasting Discovery command to (255.255.255.255)"), kHermesDiscoveryRounds);
    EXPECT_TRUE(log.has("Starting discovery Service (host:127.0.0.1:255.0.0.0 port:0 prot:udp)"));
}

TEST_F(HermesLink, FrequenciesUseAllThirtyTwoBitsAndRefuseWhatDoesNotFit)
{
    start_radio();
    open_radio();
    EXPECT_EQ(sdrio_set_rx_frequency(0, 2304e6), 0);
    EXPECT_EQ(sdrio_set_tx_frequency(0, 3400.1e6), 0);
    EXPECT_EQ(sdrio_set_tx_frequency(0, 5760e6), SDRIO_ERROR);
    EXPECT_EQ(sdrio_set_rx_frequency(0, -1.0), SDRIO_ERROR);
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() == 2; }));
    QThread::msleep(20);
    const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].value[1], 2304000000u);
    EXPECT_EQ(frames[1].value[1], 3400100000u);
    EXPECT_TRUE(log.has("beyond the radio's 32-bit frequency"));
}

TEST_F(HermesLink, ReceiverChannelsBeyondTheRadioAreRefused)
{
    start_radio();
    open_radio();
    for (int channel : {7, -1}) {
        EXPECT_EQ(sdrio_set_rx_frequency(channel, 7e6), SDRIO_ERROR);
    }
    EXPECT_EQ(sdrio_set_rx_frequency(6, 7e6), 0);
    ASSERT_TRUE(wait_until([&] { return radio->tx_frames().size() == 1; }));
    QThread::msleep(20);
    ASSERT_EQ(radio->tx_frames().size(), 1u);
    EXPECT_EQ(radio->tx_frames()[0].c0[1], 0x10);  // VFO_FREQ_RX7
    EXPECT_TRUE(log.has("Setting Rx frequency channel=7: the radio has no such receiver"));
}

TEST_F(HermesLink, ReadsOutsideAStreamFailAtOnce)
{
    start_radio(counting());
    open_radio();
    ASSERT_EQ(sdrio_start_rx_stream(0, kSdrioMaxSamples), 0);
    std::vector<sdrio_sample> block(64, sdrio_sample{3.0f, 3.0f});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_read(1, block.data(), 64), SDRIO_ERROR);  // receiver 2 not enabled
    EXPECT_EQ(sdrio_read(2, block.data(), 64), SDRIO_ERROR);
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_EQ(block[0].i, 0.0f);
}

TEST_F(HermesLink, WriteQueuesWhatFitsAndDropsTheRest)
{
    start_radio();
    open_radio();
    std::vector<sdrio_sample> samples(40000);
    EXPECT_EQ(sdrio_write(0, samples.data(), 100), 0);  // stream off: nothing queued
    ASSERT_EQ(sdrio_start_tx_stream(0, kSdrioMaxSamples), 0);
    debug_trace = 1;
    EXPECT_EQ(sdrio_write(0, samples.data(), 100), 0);  // not keyed: nothing queued
    EXPECT_TRUE(log.has("Hermes write channel=0 status=0 actual=0"));
    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);  // keyed, no host stream takes them
    EXPECT_EQ(sdrio_write(0, samples.data(), 32768 - 100), 0);
    EXPECT_EQ(sdrio_write(0, samples.data(), 40000), 0);
    debug_trace = 0;
    EXPECT_TRUE(log.has("Hermes write channel=0 status=0 actual=32668"));
    EXPECT_TRUE(log.has("Hermes write channel=0 status=0 actual=100"));
    EXPECT_TRUE(log.has("Hermes transmit ring full: 39900 samples dropped"));
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.tx_dropped, 39900u);
}

TEST_F(HermesLink, SecondChannelOpenAndCloseDoNothing)
{
    start_radio();
    SdrioOpened second = open_hermes_device(1, "");
    EXPECT_EQ(second.status, 0);
    ASSERT_NE(second.device, nullptr);
    auto &second_device = dynamic_cast<HermesDevice &>(*second.device);
    EXPECT_EQ(radio->discovery_requests(), 0);
    EXPECT_FALSE(second_device.has_rx_worker());
    open_radio();
    EXPECT_EQ(second_device.close(), 0);
    EXPECT_TRUE(hermes_link::device()->has_rx_worker());
}

}  // namespace
