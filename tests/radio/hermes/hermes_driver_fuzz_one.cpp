/*
 * Feeds one input's datagrams to the Hermes driver through a NetBackend whose sockets are two
 * queues in memory, one for discovery and one for data. The device is opened at the first input
 * and serves the later ones too. For each input load() fills the queues, hermes_discover() reads
 * the first on the calling thread, and the driver's receive thread takes the second through
 * wait_readable() and readfrom(). The mutex in net guards the queues, the shut flag and the idle
 * count, by which the caller learns that the receive thread is done.
 */
#include "tests/radio/hermes/hermes_driver_fuzz_one.h"

#include "core/settings.h"
#include "platform/adapters/adapter_list.h"
#include "radio/drivers/hermes.h"
#include "radio/drivers/hermes_discovery.h"
#include "radio/net/net.h"

#include <QtGlobal>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr int kDiscoverySocket = 1000;
constexpr int kDataSocket = 1001;
// Lengths are taken modulo this, so they run from 0 to 1199 and can exceed a data frame's 1032
// bytes.
constexpr size_t kMaxDatagram = 1200;

struct Datagram {
    std::vector<uint8_t> bytes;
    sockaddr_in from;
};

// The stand-in network: one queue of datagrams for each socket.
struct StandIn {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Datagram> queue[2];  // discovery, data
    bool shut = false;
    uint64_t data_idle = 0;  // times the receive thread found the data queue empty
};

StandIn net;

int queue_of(int socket) { return socket == kDiscoverySocket ? 0 : 1; }

int init_client(const char *, const char *, const char *) { return kDiscoverySocket; }
int init_server(const char *, const char *, const char *) { return kDataSocket; }

int readfrom(int socket, void *buffer, int size, sockaddr_in *from, bool)
{
    std::lock_guard lock(net.mutex);
    std::deque<Datagram> &q = net.queue[queue_of(socket)];
    if (net.shut || q.empty())
        return -1;
    const Datagram d = std::move(q.front());
    q.pop_front();
    // Copies no more than the buffer holds, though the returned length can be larger.
    if (!d.bytes.empty())
        std::memcpy(buffer, d.bytes.data(), std::min(d.bytes.size(), size_t(size)));
    *from = d.from;
    net.changed.notify_all();
    return d.bytes.empty() ? -1 : int(d.bytes.size());  // as the system, the full length
}

int sendto(int, const void *, int length, const sockaddr_in *) { return length; }

int wait_readable(int socket, int timeout_ms)
{
    std::unique_lock lock(net.mutex);
    std::deque<Datagram> &q = net.queue[queue_of(socket)];
    if (socket == kDiscoverySocket)
        return q.empty() ? 0 : 1;  // the window closes once nothing is left
    // Counted before the wait, and only with the queue empty, so a rise after load() has queued
    // data means the thread came back for more.
    if (q.empty()) {
        ++net.data_idle;
        net.changed.notify_all();
    }
    net.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return net.shut || !q.empty(); });
    return net.shut || !q.empty() ? 1 : 0;
}

int standin_shutdown(int)
{
    std::lock_guard lock(net.mutex);
    net.shut = true;
    net.changed.notify_all();
    return 0;
}

int standin_close(int) { return 0; }
int set_option(int, int, int, int) { return 0; }
int set_receive_timeout(int, long, long) { return 0; }

const NetBackend stand_in = {
    .init_client = init_client,
    .init_server = init_server,
    .readfrom = readfrom,
    .sendto = sendto,
    .wait_readable = wait_readable,
    .shutdown = standin_shutdown,
    .close = standin_close,
    .set_option = set_option,
    .set_receive_timeout = set_receive_timeout,
};

sockaddr_in source(uint8_t kind)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kind % 3 == 2 ? 1025 : 1024);
    inet_pton(AF_INET, kind % 3 == 1 ? "127.0.0.3" : "127.0.0.2", &a.sin_addr);
    return a;
}

// Queues the input's datagrams; returns the receive thread's idle count
// before they came, or none when no data datagram came.
std::optional<uint64_t> load(const uint8_t *data, size_t size)
{
    std::lock_guard lock(net.mutex);
    // What the last input left unread must not reach this one.
    net.queue[0].clear();
    net.queue[1].clear();
    int phase = 0;
    // Byte 0 belongs to no record: hermes_driver_fuzz_one() takes the rate and the preferred
    // address from it.
    size_t at = 1;
    while (at < size) {
        const uint8_t kind = data[at++];
        if (kind == 0xFF) {
            phase = 1;
            continue;
        }
        if (at + 2 > size)
            break;
        // Length bytes 04 08 give 1032, and 05 00 give 1280 % 1200 = 80. The bytes left in the
        // input cap the result, so a cut-off last record becomes a shorter datagram.
        const size_t length = std::min<size_t>((size_t(data[at]) << 8 | data[at + 1]) % kMaxDatagram, size - at - 2);
        at += 2;
        net.queue[phase].push_back({std::vector<uint8_t>(data + at, data + at + length), source(kind)});
        at += length;
    }
    net.changed.notify_all();
    if (net.queue[1].empty())
        return std::nullopt;
    return net.data_idle;
}

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

}  // namespace

// The radio the driver opens once: its discovery reply comes first. Kept
// open to the end of the process.
HermesDevice &hermes_fuzzed_device()
{
    static HermesDevice *const device = [] {
        qInstallMessageHandler(silent);
        debug_enabled = 0;
        adapter_set_provider([](std::vector<AdapterInfo> &out) {
            out = {{"Ethernet", {{AF_INET, "127.0.0.1", 8}}}};
            return true;
        });
        std::vector<uint8_t> reply(kHermesDiscoveryReplySize, 0);
        reply[0] = 0xEF, reply[1] = 0xFE, reply[2] = 0x02, reply[10] = 1;
        {
            // Queued before the open, because wait_readable() reports an empty discovery queue at
            // once instead of waiting for a reply.
            std::lock_guard lock(net.mutex);
            net.queue[0].push_back({reply, source(0)});
        }
        auto *opened = new HermesDevice(HermesNetwork{"127.0.0.2", &stand_in});
        if (opened->open(0, "") != 0 || opened->start_rx_stream(0, 0) != 0 || opened->start_rx_stream(1, 0) != 0)
            std::abort();
        return opened;
    }();
    return *device;
}

void hermes_driver_fuzz_one(const uint8_t *data, size_t size)
{
    // Comes before load(): the first open needs its own reply in the discovery queue, and load()
    // clears both queues.
    HermesDevice &device = hermes_fuzzed_device();
    const std::optional<uint64_t> idle = load(data, size);
    HermesDiscoveryPlan plan;
    plan.targets = {0x7F000002u};
    plan.preferred = size > 0 && data[0] & 0x80 ? "127.0.0.3" : "";
    HermesFound found{};
    hermes_discover(stand_in, kDiscoverySocket, plan, &found);

    const double rates[] = {48000, 96000, 192000, 384000};
    device.set_rx_sample_rate(0, size > 0 ? rates[data[0] % 4] : 48000);
    if (idle) {
        // Until the receive thread has taken every datagram.
        std::unique_lock lock(net.mutex);
        // An empty queue alone is not enough, since the last datagram leaves it before the driver
        // has handled it. With idle at 7, the wait ends once the count reaches 8, or after five
        // seconds.
        net.changed.wait_for(lock, std::chrono::seconds(5),
                             [&] { return net.queue[1].empty() && net.data_idle > *idle; });
    }
    double celsius = 0.0;
    device.get_temperature(0, &celsius);
    (void)device.statistics();
}
