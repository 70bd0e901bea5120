// The socket library on loopback: what each set-up makes, its failures, and
// the datagram calls.
#include "radio/net/net.h"
#include "tests/radio/net/descriptors.h"
#include "tests/support/log_capture.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

sockaddr_in local_name(int fd, bool peer = false)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (peer)
        getpeername(fd, reinterpret_cast<sockaddr *>(&a), &length);
    else
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
    return a;
}

int option(int fd, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(fd, SOL_SOCKET, name, &value, &length);
    return value;
}

class NetDebug : public ::testing::Test {
protected:
    void SetUp() override { net_debug = 1; }
    void TearDown() override { net_debug = 0; }
    LogCapture log;
};

TEST(Net, ClientBindsAUdpSocketWithoutListening)
{
    NetSocket fd(net_init_client("127.0.0.1", "15001", "udp"));
    ASSERT_TRUE(fd.valid());
    const sockaddr_in a = local_name(fd.get());
    EXPECT_EQ(ntohl(a.sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ(ntohs(a.sin_port), 15001);
    EXPECT_EQ(option(fd.get(), SO_TYPE), SOCK_DGRAM);
    EXPECT_EQ(option(fd.get(), SO_ACCEPTCONN), 0);
}

// "0" binds to whatever port is free, also while another socket holds
// each fixed port the caller might have asked for.
TEST(Net, ClientOnPortZeroTakesAFreePort)
{
    NetSocket holder(net_init_client("127.0.0.1", "15002", "udp"));
    ASSERT_TRUE(holder.valid());
    NetSocket a(net_init_client("127.0.0.1", kNetAnyPort, "udp"));
    NetSocket b(net_init_client("127.0.0.1", kNetAnyPort, "udp"));
    ASSERT_TRUE(a.valid());
    ASSERT_TRUE(b.valid());
    const uint16_t port_a = ntohs(local_name(a.get()).sin_port), port_b = ntohs(local_name(b.get()).sin_port);
    EXPECT_NE(port_a, 0);
    EXPECT_NE(port_a, port_b);
    EXPECT_EQ(net_init_server("127.0.0.1", kNetAnyPort, "udp"), -1) << "a connect needs the peer's port";
}

TEST(Net, ClientOfTcpListens)
{
    NetSocket fd(net_init_client("127.0.0.1", "15003", "tcp"));
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(option(fd.get(), SO_TYPE), SOCK_STREAM);
    EXPECT_EQ(option(fd.get(), SO_ACCEPTCONN), 1);
}

TEST(Net, ServerConnectsToAKnownServiceByItsDatabasePort)
{
    NetSocket fd(net_init_server("localhost", "domain", "udp"));
    ASSERT_TRUE(fd.valid());
    const sockaddr_in peer = local_name(fd.get(), true);
    EXPECT_EQ(ntohs(peer.sin_port), 53);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), 0x7F000001u);
}

TEST_F(NetDebug, UnknownServiceProtocolOrSocketTypeFails)
{
    EXPECT_EQ(net_init_client("127.0.0.1", "no-such-service", "udp"), -1);
    EXPECT_TRUE(log.has("\nCould not get service (no-such-service) by name"));
    EXPECT_EQ(net_init_client("127.0.0.1", "15004", "bogus"), -1);
    EXPECT_TRUE(log.has("\nCould not get protocol (bogus) by name"));
    // A protocol the database knows but neither set-up has a socket type for.
    EXPECT_EQ(net_init_server("127.0.0.1", "15004", "ggp"), -1);
    EXPECT_EQ(net_init_server("127.0.0.1", "15004", "icmp"), -1);
}

TEST_F(NetDebug, FailedBindOrConnectClosesTheSocketItMade)
{
    const int before = open_sockets();
    // Not an address of this computer: the bind fails.
    EXPECT_EQ(net_init_client("10.255.255.1", "15005", "udp"), -1);
    EXPECT_TRUE(log.has("failed"));
    EXPECT_EQ(open_sockets(), before);
    // Nobody listens there: the connect is refused.
    EXPECT_EQ(net_init_server("127.0.0.1", "15006", "tcp"), -1);
    EXPECT_TRUE(log.has("Could not connect to server"));
    EXPECT_EQ(open_sockets(), before);
}

TEST(Net, DatagramsRoundTripAndAnOversizeOneIsReportedNotCut)
{
    NetSocket a(net_init_client("127.0.0.1", "15007", "udp"));
    NetSocket b(net_init_server("127.0.0.1", "15007", "udp"));
    ASSERT_TRUE(a.valid() && b.valid());
    const sockaddr_in to_a = local_name(a.get());
    const sockaddr_in from_b = local_name(b.get());

    std::vector<uint8_t> data(1100);
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = uint8_t(k);
    EXPECT_EQ(net_sendto(b.get(), data.data(), 100, &to_a), 100);
    EXPECT_EQ(net_sendto(b.get(), data.data(), 1100, &to_a), 1100);

    uint8_t buffer[1032];
    sockaddr_in source{};
    EXPECT_EQ(net_readfrom(a.get(), buffer, sizeof buffer, &source), 100);
    EXPECT_EQ(source.sin_port, from_b.sin_port);
    EXPECT_EQ(buffer[99], 99);
    // The 1100-byte datagram shows its real length, larger than the buffer.
    EXPECT_EQ(net_readfrom(a.get(), buffer, sizeof buffer, &source), 1100);

    // An empty datagram is no datagram.
    EXPECT_EQ(net_sendto(b.get(), data.data(), 0, &to_a), -1);
}

TEST(Net, ShutdownWakesAWaitingReceive)
{
    // Connected, as the driver's data socket is.
    NetSocket a(net_init_server("127.0.0.1", "15008", "udp"));
    ASSERT_TRUE(a.valid());
    std::thread waiter([&] {
        uint8_t buffer[16];
        sockaddr_in from{};
        net_readfrom(a.get(), buffer, sizeof buffer, &from);
    });
    usleep(50000);
    EXPECT_EQ(net_shutdown(a.get()), 0);
    waiter.join();  // would hang if the receive stayed blocked
}

// A stand-in that changes only the single send, counting its calls: a batch
// sent through it must take every datagram through that call.
int relayed_sends = 0;

NetBackend relaying_sockets()
{
    NetBackend sockets = net_system_backend();
    sockets.sendto = [](int socket, const void *data, int length, const sockaddr_in *to) {
        ++relayed_sends;
        return net_system_backend().sendto(socket, data, length, to);
    };
    return sockets;
}

struct BatchCase {
    const char *name;
    bool relayed;
};

class NetBatchSend : public ::testing::TestWithParam<BatchCase> {
protected:
    void SetUp() override { relayed_sends = 0; }
    const NetBackend &sockets() const { return GetParam().relayed ? relaying : net_system_backend(); }
    NetBackend relaying = relaying_sockets();
};

TEST_P(NetBatchSend, DatagramsGoToTheConnectedPeerWholeAndInOrder)
{
    NetSocket a(net_init_client("127.0.0.1", "15009", "udp"));
    NetSocket b(net_init_server("127.0.0.1", "15009", "udp"));
    ASSERT_TRUE(a.valid() && b.valid());
    constexpr int kLength = 1032;
    constexpr int kCount = 70;  // more than one system call takes
    std::vector<uint8_t> data(size_t(kLength) * kCount);
    for (int k = 0; k < kCount; ++k) {
        data[size_t(k) * kLength] = uint8_t(k);
        data[size_t(k + 1) * kLength - 1] = uint8_t(0xFF - k);
    }
    int error = 0;
    EXPECT_EQ(net_send_batch(sockets(), b.get(), data.data(), kLength, kCount, &error), 0);
    EXPECT_EQ(relayed_sends, GetParam().relayed ? kCount : 0);

    const sockaddr_in from_b = local_name(b.get());
    uint8_t buffer[kLength + 1];
    for (int k = 0; k < kCount; ++k) {
        sockaddr_in source{};
        ASSERT_EQ(net_readfrom(a.get(), buffer, sizeof buffer, &source, false), kLength) << "datagram " << k;
        EXPECT_EQ(source.sin_port, from_b.sin_port);
        EXPECT_EQ(buffer[0], uint8_t(k));
        EXPECT_EQ(buffer[kLength - 1], uint8_t(0xFF - k));
    }
    sockaddr_in source{};
    EXPECT_EQ(net_readfrom(a.get(), buffer, sizeof buffer, &source, false), -1);  // nothing more came
}

// A peer whose port refuses: the refusal of one datagram comes back at the
// next send, which fails, and is counted; the datagram after it still goes.
TEST_P(NetBatchSend, ARefusedDatagramIsCountedAndTheNextStillGoes)
{
    NetSocket b(net_init_server("127.0.0.1", "15010", "udp"));
    ASSERT_TRUE(b.valid());
    const uint8_t data[2 * 8] = {};
    ASSERT_EQ(net_sendto(b.get(), data, 8, nullptr), 8);
    pollfd p{b.get(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);  // the refusal is pending
    ASSERT_NE(p.revents & POLLERR, 0);

    int error = 0;
    EXPECT_EQ(net_send_batch(sockets(), b.get(), data, 8, 2, &error), 1);
    EXPECT_EQ(error, ECONNREFUSED);
    EXPECT_EQ(relayed_sends, GetParam().relayed ? 2 : 0);
}

// A socket sending without checksums cannot have one send cut into
// datagrams by the system: they still go, each whole and in order.
TEST_P(NetBatchSend, DatagramsTheSystemCannotCutFromOneSendStillGoEachWhole)
{
    NetSocket a(net_init_client("127.0.0.1", "15011", "udp"));
    NetSocket b(net_init_server("127.0.0.1", "15011", "udp"));
    ASSERT_TRUE(a.valid() && b.valid());
    ASSERT_EQ(net_set_option(b.get(), SOL_SOCKET, SO_NO_CHECK, 1), 0);
    const uint8_t data[3 * 4] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    int error = 0;
    EXPECT_EQ(net_send_batch(sockets(), b.get(), data, 4, 3, &error), 0);
    for (uint8_t k = 1; k <= 3; ++k) {
        uint8_t buffer[16] = {};
        sockaddr_in source{};
        ASSERT_EQ(net_readfrom(a.get(), buffer, sizeof buffer, &source, false), 4) << "datagram " << int(k);
        EXPECT_EQ(buffer[0], k);
        EXPECT_EQ(buffer[3], k);
    }
}

INSTANTIATE_TEST_SUITE_P(Sends, NetBatchSend,
                         ::testing::Values(BatchCase{"system", false}, BatchCase{"stand_in", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetDebug, HexDumpLines)
{
    uint8_t data[20];
    for (int k = 0; k < 20; ++k)
        data[k] = uint8_t(0x41 + k);
    data[1] = 0x00;
    net_hex_dump(0, data, 20);
    net_hex_dump(0, data, 0);
    const std::vector<std::string> lines = log.all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0000 : 4100 4344 4546 4748 494A 4B4C 4D4E 4F50  A.CDEFGHIJKLMNOP");
    EXPECT_EQ(lines[1], "0010 : 5152 5354 0000 0000 0000 0000 0000 0000  QRST............");
}

}  // namespace
