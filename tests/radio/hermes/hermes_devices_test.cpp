// Hermes devices as objects: two simulated radios on two loopback addresses,
// each opened by a device of its own in this one process, deliver their own
// tones side by side, each device sending through its own sockets; and one
// device opened, streaming, closed and opened again, then destroyed without
// a close (the sanitizer build's leak check runs this one: nothing an open
// made may be left behind).
#include "tests/radio/hermes/hermes_link.h"

#include "core/worker.h"
#include "radio/net/net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 4096;

hermes_sim::Options radio_at(const char *address, double tone_hz, uint8_t mac_last)
{
    hermes_sim::Options options;
    options.address = address;
    options.tone_offset_hz[0] = tone_hz;
    options.mac_last = mac_last;
    return options;
}

std::string args_for(const char *address)
{
    return std::string("type=hermes,addr=") + address;
}

// The amplitude of the complex tone at `hz` in the block.
double tone_at(const std::vector<sdrio_sample> &block, double hz)
{
    std::complex<double> sum;
    for (size_t n = 0; n < block.size(); ++n)
        sum += std::complex<double>(block[n].i, block[n].q) * std::polar(1.0, -2.0 * M_PI * hz * double(n) / kRate);
    return std::abs(sum) / double(block.size());
}

class HermesDevices : public ::testing::Test {
protected:
    // Each device is made here without a discovery seam: it asks its own
    // address ("addr=").
    void SetUp() override { hermes_link::use_loopback(); }
    void TearDown() override { hermes_link::restore(); }

    static void start(hermes_sim::Radio &radio)
    {
        std::string error;
        ASSERT_TRUE(radio.start(&error)) << error;
    }
    static void open_streaming(HermesDevice &device, const char *address)
    {
        ASSERT_EQ(device.open(0, args_for(address).c_str()), SDRIO_OK);
        ASSERT_EQ(device.set_rx_sample_rate(0, kRate), SDRIO_OK);
        ASSERT_EQ(device.set_rx_frequency(0, 7.1e6), SDRIO_OK);
        ASSERT_EQ(device.start_rx_stream(0, kSdrioMaxSamples), SDRIO_OK);
    }
    // A block of receiver 1 read after the stream has settled.
    static std::vector<sdrio_sample> settled_block(HermesDevice &device)
    {
        std::vector<sdrio_sample> block(kBlock);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(device.read(0, block.data(), kBlock), SDRIO_OK);
        return block;
    }
};

TEST_F(HermesDevices, TwoRadiosOpenedAtOnceEachDeliverTheirOwnTone)
{
    constexpr double kToneA = 1500.0;
    constexpr double kToneB = -4500.0;
    hermes_sim::Radio radio_a(radio_at("127.0.0.2", kToneA, 0x01));
    hermes_sim::Radio radio_b(radio_at("127.0.0.3", kToneB, 0x02));
    start(radio_a);
    start(radio_b);
    HermesDevice device_a;
    HermesDevice device_b;
    open_streaming(device_a, "127.0.0.2");
    open_streaming(device_b, "127.0.0.3");
    EXPECT_TRUE(hermes_link::wait_until([&] { return radio_a.starts() == 1 && radio_b.starts() == 1; }));

    const std::vector<sdrio_sample> from_a = settled_block(device_a);
    const std::vector<sdrio_sample> from_b = settled_block(device_b);
    const double a_own = tone_at(from_a, kToneA), a_other = tone_at(from_a, kToneB);
    const double b_own = tone_at(from_b, kToneB), b_other = tone_at(from_b, kToneA);
    std::printf("radio A: own tone %.3g, B's %.3g; radio B: own tone %.3g, A's %.3g\n", a_own, a_other, b_own,
                b_other);
    EXPECT_GT(a_own, 1e-5);
    EXPECT_GT(b_own, 1e-5);
    // 30 dB between a radio's own tone and the other's offset.
    EXPECT_GT(a_own, 30.0 * a_other);
    EXPECT_GT(b_own, 30.0 * b_other);

    // Each device counts only its own radio's frames.
    EXPECT_GT(device_a.statistics().frames_received, 0u);
    EXPECT_GT(device_b.statistics().frames_received, 0u);
    EXPECT_EQ(device_a.statistics().frames_lost, 0u);
    EXPECT_EQ(device_b.statistics().frames_lost, 0u);

    // Closing one leaves the other streaming.
    EXPECT_EQ(device_a.close(), SDRIO_OK);
    EXPECT_FALSE(device_a.has_rx_worker());
    EXPECT_GT(tone_at(settled_block(device_b), kToneB), 30.0 * b_other);
    EXPECT_EQ(device_b.close(), SDRIO_OK);
}

// Sockets handed to one device serve that device alone: its datagrams go
// through them, the other device's through the system's.
std::atomic<int> counted_sends{0};

NetBackend counting_sockets()
{
    NetBackend sockets = net_system_backend();
    sockets.sendto = [](int socket, const void *data, int length, const sockaddr_in *to) {
        ++counted_sends;
        return net_system_backend().sendto(socket, data, length, to);
    };
    return sockets;
}

TEST_F(HermesDevices, SocketsGivenToOneDeviceServeThatDeviceAlone)
{
    hermes_sim::Radio radio_a(radio_at("127.0.0.2", 1500.0, 0x01));
    hermes_sim::Radio radio_b(radio_at("127.0.0.3", -4500.0, 0x02));
    start(radio_a);
    start(radio_b);
    const NetBackend counting = counting_sockets();
    HermesDevice on_system;
    HermesDevice on_counting(HermesNetwork{"", &counting});
    open_streaming(on_system, "127.0.0.2");
    open_streaming(on_counting, "127.0.0.3");
    settled_block(on_counting);
    EXPECT_GT(counted_sends.load(), 0);

    EXPECT_EQ(on_counting.close(), SDRIO_OK);
    const int after_close = counted_sends.load();
    const uint64_t sent_before = on_system.statistics().frames_sent;
    EXPECT_TRUE(hermes_link::wait_until([&] { return on_system.statistics().frames_sent > sent_before + 100; }));
    EXPECT_EQ(counted_sends.load(), after_close);
    EXPECT_EQ(on_system.close(), SDRIO_OK);
}

TEST_F(HermesDevices, OpenCloseOpenLeavesNothingBehind)
{
    hermes_sim::Radio radio(radio_at("127.0.0.2", 1000.0, 0x01));
    start(radio);
    {
        SdrioOpened opened = open_hermes_device(0, args_for("127.0.0.2").c_str());
        ASSERT_EQ(opened.status, SDRIO_OK);
        auto &device = dynamic_cast<HermesDevice &>(*opened.device);
        ASSERT_EQ(device.start_rx_stream(0, kSdrioMaxSamples), SDRIO_OK);
        settled_block(device);
        EXPECT_EQ(device.stop_rx_stream(0), SDRIO_OK);
        EXPECT_EQ(device.close(), SDRIO_OK);
        EXPECT_FALSE(device.has_rx_worker());
        EXPECT_FALSE(device.has_tx_worker());

        // Opened again and streaming, then destroyed without a close.
        open_streaming(device, "127.0.0.2");
        settled_block(device);
        EXPECT_TRUE(device.has_rx_worker());
    }
    EXPECT_EQ(worker_detached_count(), 0);
    EXPECT_TRUE(hermes_link::wait_until([&] { return radio.starts() == 2; }));
}

}  // namespace
