// The host stream against the strict simulated radio: its pace, the
// register round, the receive gain, the transmit samples and a radio that
// stops streaming.
#include "radio/drivers/hermes_frames.h"
#include "radio/net/net.h"
#include "tests/radio/hermes/hermes_link_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace hermes_link;

namespace {

class HermesStream : public HermesLinkTest {
protected:
    void start_radio(bool count = true)
    {
        hermes_sim::Options options;
        options.signal = count ? hermes_sim::Signal::Count : hermes_sim::Signal::Tone;
        HermesLinkTest::start_radio(options);
    }

    // Waits until `count` more host frames came after `mark`.
    bool frames_after(size_t mark, size_t count, int ms = 5000)
    {
        return wait_until([&] { return radio->tx_frame_count() >= mark + count; }, ms);
    }
};

bool silent(const hermes_sim::TxFrame &frame)
{
    for (int n = 0; n < 126; ++n)
        if (frame.i[n] != 0 || frame.q[n] != 0)
            return false;
    return true;
}

// Receiving only at 384 kS/s, the host stream holds the radio: no sample is
// lost, the radio's watchdog never fires, and one host frame leaves per 126
// ticks of the radio's 48 kHz clock (72 samples at 384 kS/s are 9 ticks),
// with silence in it. The ten-minute run is the benchmark's (hermes_bench).
TEST_F(HermesStream, ALongReceiveRunAt384kKeepsEverySampleAndTheRadioStreaming)
{
    constexpr int kSeconds = 30;
    start_radio();
    stream(384000);
    ASSERT_TRUE(wait_until([&] { return radio->adc_assigned(); }));
    const uint64_t radio_before = radio->frames_sent();
    const size_t host_before = radio->tx_frame_count();
    EXPECT_EQ(read_counting(int64_t(384000) * kSeconds, 4096), 0);
    const double radio_frames = double(radio->frames_sent() - radio_before);
    const double host_frames = double(radio->tx_frame_count() - host_before);
    EXPECT_EQ(radio->watchdog_stops(), 0);
    EXPECT_EQ(radio->starts(), 1);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.frames_lost, 0u);
    EXPECT_EQ(stats.rx_dropped[0] + stats.rx_dropped[1], 0u);
    const double expected = radio_frames * 9.0 / 126.0;
    EXPECT_NEAR(host_frames, expected, expected * 0.01 + 2 * kHermesRoundSteps);
    const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), silent));
}

// The system's sockets, with every wait for a datagram held up for a while
// on request: the driver's receive thread stalls as on a loaded computer,
// and the radio's frames queue in the socket meanwhile.
class HeldReceive {
public:
    HeldReceive() { held = this; }
    ~HeldReceive() { held = nullptr; }

    static NetBackend sockets()
    {
        NetBackend backend = net_system_backend();
        backend.read_batch = [](int socket, NetDatagram *datagrams, int max) {
            if (held->pending_.load() > 0) {
                std::this_thread::sleep_for(kHold);
                --held->pending_;
                ++held->done_;
            }
            return net_system_backend().read_batch(socket, datagrams, max);
        };
        return backend;
    }
    HeldReceive(const HeldReceive &) = delete;
    HeldReceive &operator=(const HeldReceive &) = delete;

    void hold_once() { ++pending_; }
    int holds_done() const { return done_; }

    static constexpr auto kHold = std::chrono::milliseconds(80);

private:
    static inline HeldReceive *held = nullptr;
    std::atomic<int> pending_{0}, done_{0};
};

const NetBackend kHeldSockets = HeldReceive::sockets();
const HermesNetwork kHeldNetwork{"127.0.0.2", &kHeldSockets};

// The radio is opened on the held sockets.
class HermesHeldReceive : public HermesStream {
protected:
    void SetUp() override
    {
        HermesStream::SetUp();
        hermes_discovery::ask_at<kHeldNetwork>();
    }
    void TearDown() override
    {
        HermesStream::TearDown();
        held.reset();
    }
    std::unique_ptr<HeldReceive> held = std::make_unique<HeldReceive>();
};

// A receive thread held up for 80 ms reads the radio's queued frames late;
// meanwhile the host stream went on by the computer's clock. Those frames
// already went out for that time: the late ones owe none again, so the
// radio still gets one host frame per 126 ticks of its clock (at 48 kS/s,
// 72 samples are 72 ticks), not a burst of repeats after each stall.
TEST_F(HermesHeldReceive, AStalledReceiveThreadNeverSendsTheRadioFramesTwice)
{
    constexpr int kHolds = 8;
    start_radio();
    stream(48000);
    ASSERT_TRUE(wait_until([&] { return radio->adc_assigned(); }));
    const uint64_t radio_before = radio->frames_sent();
    const size_t host_before = radio->tx_frame_count();
    for (int k = 1; k <= kHolds; ++k) {
        held->hold_once();
        ASSERT_TRUE(wait_until([&] { return held->holds_done() == k; }, 10000));
        // The stream runs on the radio's clock again before the next hold.
        const size_t mark = radio->tx_frame_count();
        ASSERT_TRUE(frames_after(mark, 40, 10000));
    }
    const double radio_frames = double(radio->frames_sent() - radio_before);
    const double host_frames = double(radio->tx_frame_count() - host_before);
    EXPECT_EQ(radio->watchdog_stops(), 0);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.frames_lost, 0u);
    // Each stall used to send about 23 frames twice. The margin is the frames
    // on their way at both ends of the count, with either side held up for
    // up to 100 ms there.
    const double expected = radio_frames * 72.0 / 126.0;
    EXPECT_NEAR(host_frames, expected, 40.0) << "radio frames " << radio_frames;
}

// Each setter's register reaches the radio within one round of the stream,
// and every register comes again in every round, so a lost frame is
// repeated.
TEST_F(HermesStream, EveryRegisterReachesTheRadioWithinOneRound)
{
    start_radio();
    stream(48000);
    ASSERT_TRUE(frames_after(0, kHermesRoundSteps));
    std::set<uint8_t> first_round;
    const std::vector<hermes_sim::TxFrame> start = radio->tx_frames();
    // The six frames before START are the setters' own; the stream's first
    // round follows them.
    size_t first = 0;
    while (first < start.size() && start[first].sequence < 6)
        ++first;
    ASSERT_TRUE(frames_after(first, kHermesRoundSteps));
    const std::vector<hermes_sim::TxFrame> after_start = radio->tx_frames();
    for (size_t f = first; f < first + kHermesRoundSteps; ++f)
        first_round.insert(after_start[f].c0[1]);
    EXPECT_EQ(first_round.size(), size_t(kHermesRoundSteps));
    EXPECT_TRUE(radio->adc_assigned());

    const struct {
        const char *name;
        std::function<int()> set;
        uint8_t code;
        uint32_t mask, value;
    } setters[] = {
        {"rx1 frequency", [] { return sdrio_set_rx_frequency(0, 3.6e6); }, 0x04, 0xFFFFFFFF, 3600000},
        {"filters follow", [] { return sdrio_set_rx_frequency(0, 3.65e6); }, 0x12, 0xFFFF, 0x1004},
        {"rx2 frequency", [] { return sdrio_set_rx_frequency(1, 3.7e6); }, 0x06, 0xFFFFFFFF, 3700000},
        {"tx frequency", [] { return sdrio_set_tx_frequency(0, 3.65e6); }, 0x02, 0xFFFFFFFF, 3650000},
        {"rx1 gain", [] { return sdrio_set_rx_gain(0, 90); }, 0x14, 0x0100003F, 0x0100002A},
        {"rx2 gain", [] { return sdrio_set_rx_gain(1, 3.5); }, 0x16, 0xFF000000, 0x34000000},
        {"antenna", [] { return sdrio_set_rx_antenna(0, "ANT3"); }, 0x00, 0x03, 0x02},
        {"filter board", [] { return sdrio_gpio_write(0, 7); }, 0x00, 0x00FF0000, 0x000E0000},
        {"sample rate", [] { return hermes_link::device()->set_rx_sample_rate(0, 96000); }, 0x00, 0xFF000000, 0xE5000000},
    };
    for (const auto &setter : setters) {
        const size_t mark = radio->tx_frame_count();
        ASSERT_EQ(setter.set(), 0) << setter.name;
        ASSERT_TRUE(frames_after(mark, kHermesRoundSteps + 1)) << setter.name;
        const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
        bool arrived = false;
        for (size_t f = mark; f < mark + kHermesRoundSteps + 1; ++f)
            for (int sub = 0; sub < 2; ++sub)
                arrived = arrived || ((frames[f].c0[sub] & 0xFE) == setter.code &&
                                      (frames[f].value[sub] & setter.mask) == setter.value);
        EXPECT_TRUE(arrived) << setter.name;
    }

    const size_t mark = radio->tx_frame_count();
    ASSERT_TRUE(frames_after(mark, 5 * kHermesRoundSteps));
    const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();
    std::map<uint8_t, int> seen;
    for (size_t f = mark; f < mark + 5 * kHermesRoundSteps; ++f)
        ++seen[frames[f].c0[1]];
    EXPECT_EQ(seen.size(), size_t(kHermesRoundSteps));
    for (const auto &[code, times] : seen)
        EXPECT_EQ(times, 5) << int(code);
}

// From 0 to 100 dB of gain the radio is told less and less attenuation, as
// it decodes the Alex and step attenuators and the preamp; the stored default
// of 10 dB is the nominal front end.
TEST_F(HermesStream, MoreGainGivesTheRadioLessAttenuation)
{
    start_radio();
    stream(48000);
    int previous = 1000;
    for (double gain : {0.0, 2.5, 5.0, 7.5, 10.0, 50.0, 80.0, 90.0, 100.0}) {
        const int want = hermes_frontend_reduction_db(hermes_frontend_for_gain(gain, true));
        ASSERT_EQ(sdrio_set_rx_gain(0, gain), 0);
        int reduction = -1;
        EXPECT_TRUE(wait_until([&] {
            const hermes_sim::FrontEnd f = radio->front_end();
            reduction = f.alex_attenuator_db + f.step_attenuator_db + (f.preamp ? 0 : kHermesPreampDb);
            return f.step_attenuator_db >= 0 && reduction == want;
        })) << gain << ": " << reduction;
        EXPECT_LE(reduction, previous) << gain;
        if (gain == 0.0) {
            EXPECT_EQ(reduction, kHermesPreampDb + 61) << "0 dB is not the full attenuation";
        }
        if (gain == kHermesNominalGainDb) {
            EXPECT_EQ(reduction, kHermesPreampDb) << "the default gain is not the nominal front end";
        }
        previous = reduction;
    }
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(radio->front_end().preamp);
}

// A radio that stops streaming (its watchdog, a reset) gets START again
// and streams; one switched off is reported lost after a few tries.
TEST_F(HermesStream, ASilentRadioIsStartedAgainAndOtherwiseReportedLost)
{
    start_radio();
    stream(48000);
    EXPECT_EQ(read_counting(4096, 4096), 0);
    radio->halt();
    ASSERT_TRUE(wait_until([&] { return radio->starts() == 2; }, 5000));
    std::vector<sdrio_sample> block(4096);
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    EXPECT_TRUE(wait_until([&] { return log.has("streams again after 1 START retries"); }));
    EXPECT_FALSE(sdrio_radio_lost(0));

    radio->stop();
    ASSERT_TRUE(wait_until([&] { return sdrio_radio_lost(0); }, 4 * kHermesSilenceMs * (kHermesStartRetries + 2)));
    EXPECT_EQ(log.count("sending START again"), 1 + kHermesStartRetries);
    EXPECT_TRUE(log.has("radio lost"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), SDRIO_ERROR);
    EXPECT_LT(timer.elapsed(), 500);
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.start_retries, 1 + kHermesStartRetries);
    // Two stops: the halt, brought back by one START, and the switch-off.
    EXPECT_EQ(stats.stream_stops, 2);
    const sdrio_stops stops = sdrio_stream_stops(0);
    EXPECT_EQ(stops.stops, 2u);
    EXPECT_EQ(stops.restarts, uint64_t(1 + kHermesStartRetries));

    // The window then powers off: STOP, the close, and the transmit gain its
    // undo sets after the close. The lost radio's port refuses datagrams and
    // the closed socket takes none: nothing is sent, and that is said once.
    log.clear();
    EXPECT_EQ(sdrio_stop_rx_stream(1), 0);
    EXPECT_EQ(sdrio_stop_rx_stream(0), 0);
    EXPECT_EQ(sdrio_set_rx_gain(0, 20), SDRIO_ERROR);  // a setter between loss and close: not sent
    EXPECT_EQ(sdrio_close(0), 0);
    sdrio_set_tx_gain(0, 0.0);
    EXPECT_EQ(log.count("errno"), 0) << ::testing::PrintToString(log.all());
    EXPECT_FALSE(log.has("STOP command failed"));
    EXPECT_EQ(log.count("not sent"), 1) << ::testing::PrintToString(log.all());
    EXPECT_TRUE(log.has("Hermes: STOP not sent: the radio was lost"));
}

// Keyed, the stream carries the queued samples in order, one frame per 126
// ticks of the radio's clock, and a tone written above the carrier (I cos,
// Q sin, as the transmit DSP makes USB) leaves the radio above it.
TEST_F(HermesStream, KeyedFramesCarryAUsbToneAboveTheCarrierAtTheRadiosPace)
{
    start_radio(false);
    stream(192000);
    ASSERT_EQ(sdrio_tx_config(0, 14.2e6, 48000, 3000, 50), 0);
    ASSERT_EQ(sdrio_start_tx_stream(0, kSdrioMaxSamples), 0);
    ASSERT_EQ(sdrio_set_channel_mode(0, 1), 0);
    ASSERT_EQ(sdrio_set_tx_gain(0, 50), 0);
    constexpr double kToneHz = 1000.0;
    constexpr int kBlock = 2048;
    constexpr int kTotal = 70 * kBlock;  // 3 s
    const size_t mark = radio->tx_frame_count();
    const uint64_t radio_mark = radio->frames_sent();
    std::vector<sdrio_sample> block(kBlock);
    for (int written = 0; written < kTotal; written += kBlock) {
        // As the SDR thread does, a block at a time as the radio takes them,
        // up to eight blocks ahead.
        ASSERT_TRUE(wait_until([&] { return int64_t(radio->tx_frame_count() - mark) * 126 + 8 * kBlock >= written; }));
        for (int n = 0; n < kBlock; ++n) {
            const double phase = 2.0 * M_PI * kToneHz * (written + n) / 48000.0;
            block[size_t(n)] = {float(0.5 * std::cos(phase)), float(0.5 * std::sin(phase))};
        }
        ASSERT_EQ(sdrio_write(0, block.data(), kBlock), 0);
    }
    ASSERT_TRUE(frames_after(mark, kTotal / 126 + 60, 10000));
    const double radio_frames = double(radio->frames_sent() - radio_mark);
    const double host_frames = double(radio->tx_frame_count() - mark);
    const std::vector<hermes_sim::TxFrame> frames = radio->tx_frames();

    std::vector<std::complex<double>> sent;
    size_t first = mark;
    while (first < frames.size() && silent(frames[first]))
        ++first;
    size_t last = first;
    for (size_t f = first; f < frames.size() && !silent(frames[f]); ++f, ++last)
        for (int n = 0; n < 126; ++n)
            sent.emplace_back(frames[f].i[n], frames[f].q[n]);
    // Every sample in one run of frames: none lost, none out of order.
    EXPECT_EQ(sent.size() / 126, size_t((kTotal + 125) / 126));
    hermes_statistics stats{};
    hermes_link::get_statistics(&stats);
    EXPECT_EQ(stats.tx_dropped, 0u);
    EXPECT_EQ(stats.tx_underruns, 1u);  // the end of the transmission
    double turn = 0.0;
    for (size_t k = 1; k < sent.size(); ++k)
        turn += std::arg(sent[k] * std::conj(sent[k - 1]));
    EXPECT_NEAR(turn / double(sent.size() - 1) * 48000.0 / (2.0 * M_PI), kToneHz, 1.0);
    for (size_t f = first; f < last; ++f)
        ASSERT_EQ(frames[f].sequence, frames[first].sequence + uint32_t(f - first));
    // The pace is the radio's: 72 samples at 192 kS/s are 18 ticks.
    const double expected = radio_frames * 18.0 / 126.0;
    EXPECT_NEAR(host_frames, expected, expected * 0.02 + 2 * kHermesRoundSteps);
}

}  // namespace
