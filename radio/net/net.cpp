/*
 * Opens, reads, writes and closes IPv4 sockets, as plain functions and as the NetBackend table
 * that gathers the same functions for callers who take their sockets through a backend. Both
 * set-ups run through open_socket, which resolves the names and creates the socket; one then binds
 * it, the other connects it, and the descriptor passes to the caller, who ends it with net_close.
 * Datagrams move singly or in batches, and the two batch functions that take a backend choose
 * between a system batch call and a loop over single calls. The net_debug switch and the
 * segmenting state are shared by all sockets.
 */
#include "radio/net/net.h"

#include "platform/adapters/adapter_list.h"

#include <QDebug>
#include <QString>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Nonzero logs the set-up steps and dumps each datagram that net_readfrom and net_sendto move. It
// also steers net_send_batch to its one-by-one path, so that batched datagrams appear in the log
// too.
int net_debug = 0;

// Serves only options whose value is an int. Returns 0, or -1 with errno set.
int net_set_option(int socket, int level, int name, int value)
{
    return ::setsockopt(socket, level, name, &value, sizeof value);
}

namespace {

// A wish rather than a guarantee: the kernel may grant less, and open_socket goes on with whatever
// it gets.
constexpr int kSocketBufferBytes = 1024000;
// The datagrams one batch call takes.
constexpr int kMaxBatch = 64;
// Both buffers handed to net_get_local_address must hold this many bytes; a dotted IPv4 text needs
// at most 16 with its terminator.
constexpr int kLocalAddressSize = 32;

// Client ends in a bound socket, listening if it is a stream; Server ends in a connected one. The
// kind also decides which protocol name gives a raw socket and whether port 0 is accepted.
enum class SetUp { Client, Server };

// The shared first steps of both set-ups: the address, the protocol and the
// socket with its buffer sizes. Returns -1 after logging the failing step.
int open_socket(SetUp kind, const char *host, const char *service, const char *protocol, sockaddr_in &address)
{
    const char *who = kind == SetUp::Client ? "net_init_client" : "net_init_server";
    if (net_debug)
        qDebug("%s: (%s %s %s)", who, host, service, protocol);
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);

    if (net_debug)
        qDebug("Getting service (%s) by name...", service);
    // The entry's strings lie in the local buffer, which the protocol lookup below uses again;
    // only the port is kept from here, and it is copied out first.
    servent result{};
    servent *found = nullptr;
    char buffer[1024];
    getservbyname_r(service, protocol, &result, buffer, sizeof buffer, &found);
    if (found) {
        // The services database already holds the port in network byte order, so it is not swapped
        // as the parsed number below is.
        address.sin_port = static_cast<in_port_t>(found->s_port);
    } else {
        // A text without leading digits parses as 0, which the check below tells apart from a
        // wanted port 0. "5000" that names no service becomes port 5000.
        const unsigned long port = std::strtoul(service, nullptr, 10);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // "0" asks a bound socket for any free port; a text that is no
        // number is no service.
        const bool any_port = kind == SetUp::Client && std::strcmp(service, kNetAnyPort) == 0;
        if (address.sin_port == 0 && !any_port) {
            if (net_debug)
                qDebug("\nCould not get service (%s) by name", service);
            return -1;
        }
    }

    if (net_debug)
        {
        qDebug("successful");
        qDebug("Mapping host (%s) to IP address...", host);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *resolved = nullptr;
    // The first address of the list is taken, and it is copied before the list is freed.
    if (getaddrinfo(host, nullptr, &hints, &resolved) == 0 && resolved) {
        address.sin_addr = reinterpret_cast<sockaddr_in *>(resolved->ai_addr)->sin_addr;
        freeaddrinfo(resolved);
    } else {
        address.sin_addr.s_addr = inet_addr(host);
        if (address.sin_addr.s_addr == INADDR_NONE) {
            if (net_debug)
                qDebug("\nCould not get host (%s) by name", host);
            return -1;
        }
    }

    if (net_debug)
        {
        qDebug("successful");
        qDebug("Mapping protocol (%s) to protocol number...", protocol);
    }
    protoent proto{};
    protoent *proto_found = nullptr;
    getprotobyname_r(protocol, &proto, buffer, sizeof buffer, &proto_found);
    if (!proto_found) {
        if (net_debug)
            qDebug("\nCould not get protocol (%s) by name", protocol);
        return -1;
    }
    const int protocol_number = proto_found->p_proto;
    if (net_debug)
        qDebug("successful");

    // A protocol that has a number but matches no name below leaves 0, which is no socket type, so
    // the socket call fails and -1 is returned.
    int type = 0;
    if (std::strcmp(protocol, "udp") == 0)
        type = SOCK_DGRAM;
    else if (std::strcmp(protocol, "tcp") == 0)
        type = SOCK_STREAM;
    else if (kind == SetUp::Client ? std::strcmp(protocol, "icmp") == 0 : std::strcmp(protocol, "raw") == 0)
        type = SOCK_RAW;

    if (net_debug)
        qDebug("Allocating socket...");
    const int fd = ::socket(AF_INET, type, protocol_number);
    if (fd < 0)
        return -1;
    if (net_debug)
        qDebug("successful, socket=%d", fd);
    net_set_option(fd, SOL_SOCKET, SO_SNDBUF, kSocketBufferBytes);
    net_set_option(fd, SOL_SOCKET, SO_RCVBUF, kSocketBufferBytes);
    return fd;
}

// Asks the kernel for the type, so the caller need not map the protocol name a second time. A
// failed query leaves 0, which matches none of the types.
int socket_type(int fd)
{
    int type = 0;
    socklen_t length = sizeof type;
    getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length);
    return type;
}

const uint8_t *address_bytes(const sockaddr_in &peer)
{
    return reinterpret_cast<const uint8_t *>(&peer.sin_addr.s_addr);
}

}  // namespace

// Accepts -1 as no socket and returns 0 in every case, so a failing close is not reported.
int net_close(int socket)
{
    if (socket != -1)
        ::close(socket);
    return 0;
}

// Ends both directions but leaves the descriptor open, so net_close must still follow.
int net_shutdown(int socket)
{
    return socket == -1 ? 0 : ::shutdown(socket, SHUT_RDWR);
}

// Here the host and service name the local end: the socket is bound to them, and a stream socket
// is also put to listening, with accepting left to the caller. Returns the descriptor, which the
// caller then owns, or -1.
int net_init_client(const char *host, const char *service, const char *protocol)
{
    sockaddr_in address;
    // A socket that cannot be bound or put to listening is closed again here.
    NetSocket fd(open_socket(SetUp::Client, host, service, protocol, address));
    if (!fd.valid())
        return -1;
    const int type = socket_type(fd.get());
    if (type == SOCK_RAW) {
        // With this option each datagram sent must begin with its own IP header. A raw socket
        // leaves here unbound, so the resolved address is not used for it.
        net_set_option(fd.get(), IPPROTO_IP, IP_HDRINCL, 1);
        return fd.release();
    }
    if (net_debug)
        qDebug("Binding socket (%d)...", fd.get());
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        if (net_debug)
            qDebug("failed");
        return -1;
    }
    if (net_debug)
        qDebug("successful");
    if (type == SOCK_STREAM) {
        if (net_debug)
            qDebug("Listening on port (%s)...", service);
        if (::listen(fd.get(), 5) < 0) {
            if (net_debug)
                qDebug("failed");
            return -1;
        }
        if (net_debug)
            qDebug("successful");
    }
    // Gives up ownership; without the release the NetSocket would close the descriptor on return.
    return fd.release();
}

// Here the host and service name the remote end. For UDP the connect exchanges no packets: it
// fixes the peer, so that net_sendto works with a null address and datagrams from other senders
// are not delivered.
int net_init_server(const char *host, const char *service, const char *protocol)
{
    sockaddr_in address;
    NetSocket fd(open_socket(SetUp::Server, host, service, protocol, address));
    if (!fd.valid())
        return -1;
    if (net_debug)
        qDebug("Connecting socket (%d) to host (%s)...", fd.get(), host);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        if (net_debug)
            qDebug("Could not connect to server");
        return -1;
    }
    if (net_debug)
        qDebug("successful");
    return fd.release();
}

// Returns the datagram's length, which can exceed `size`: 1500 bytes arriving for a buffer of 1024
// return 1500, with only 1024 stored. An error, an empty datagram and, without waiting, an empty
// queue all return -1.
int net_readfrom(int socket, void *buffer, int size, sockaddr_in *from, bool wait)
{
    socklen_t length = sizeof *from;
    // MSG_TRUNC reports the datagram's real length, so a cut one is seen.
    const int flags = MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT);
    const ssize_t n = ::recvfrom(socket, buffer, size_t(size), flags, reinterpret_cast<sockaddr *>(from), &length);
    if (n < 1)
        return -1;
    if (net_debug) {
        const uint8_t *a = address_bytes(*from);
        qDebug("net_readfrom(%d) %d bytes from %d.%d.%d.%d:", socket, int(n), a[0], a[1], a[2], a[3]);
        // Stops at the buffer's end, since a cut datagram's length counts bytes that were never
        // stored.
        net_hex_dump(0, buffer, int(std::min<ssize_t>(n, size)));
    }
    return int(n);
}

// Takes what is already queued, without waiting, and at most kMaxBatch datagrams a call, so a
// larger `max` needs further calls. Returns how many were filled, 0 when nothing waits, or -1. An
// empty datagram counts here, with length 0.
int net_read_batch(int socket, NetDatagram *datagrams, int max)
{
    mmsghdr headers[kMaxBatch] = {};
    iovec parts[kMaxBatch];
    // A negative `max` becomes 0 here; cast to unsigned below it would be a huge count.
    const int wanted = std::clamp(max, 0, kMaxBatch);
    for (int k = 0; k < wanted; ++k) {
        parts[k] = {datagrams[k].buffer, size_t(datagrams[k].size)};
        headers[k].msg_hdr.msg_iov = &parts[k];
        headers[k].msg_hdr.msg_iovlen = 1;
        headers[k].msg_hdr.msg_name = &datagrams[k].from;
        headers[k].msg_hdr.msg_namelen = sizeof datagrams[k].from;
    }
    // MSG_TRUNC: each length is the datagram's real one, so a cut one is seen.
    const int n = wanted > 0 ? ::recvmmsg(socket, headers, unsigned(wanted), MSG_DONTWAIT | MSG_TRUNC, nullptr) : 0;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (int k = 0; k < n; ++k)
        datagrams[k].length = int(headers[k].msg_len);
    return n;
}

// A null `to` sends to the peer of a connected socket. Returns the bytes sent, or -1; sending
// nothing counts as a failure. MSG_NOSIGNAL turns a write to a broken stream into an error instead
// of a SIGPIPE that would end the process.
int net_sendto(int socket, const void *data, int length, const sockaddr_in *to)
{
    const ssize_t n = to ? ::sendto(socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(to),
                                    sizeof *to)
                         : ::send(socket, data, size_t(length), MSG_NOSIGNAL);
    if (n < 1) {
        if (net_debug)
            qDebug("net_sendto(%d) %d bytes : failed", socket, int(n));
        return -1;
    }
    if (net_debug) {
        if (to) {
            const uint8_t *a = address_bytes(*to);
            qDebug("net_sendto(%d) %d bytes to %d.%d.%d.%d", socket, int(n), a[0], a[1], a[2], a[3]);
        } else {
            qDebug("net_sendto(%d) %d bytes to the connected peer", socket, int(n));
        }
        net_hex_dump(0, data, int(n));
    }
    return int(n);
}

// Prints rows of 16 bytes, in hex and as text, numbered from `base`. A short last row is filled
// up: 20 bytes give a second row with 4 real ones, then 00 in hex and dots in the text.
void net_hex_dump(long base, const void *data, int length)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    for (int offset = 0; offset < length; offset += 16) {
        uint8_t line[16] = {};
        const int count = std::min(16, length - offset);
        std::memcpy(line, bytes + offset, size_t(count));
        // One byte more than a row, so the last stays zero and ends the string.
        char text[17] = {};
        for (int i = 0; i < 16; ++i)
            text[i] = (i < count && line[i] >= 32 && line[i] <= 126) ? char(line[i]) : '.';
        qDebug("%04lX : %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X  %s",
               base + offset, line[0], line[1], line[2], line[3], line[4], line[5], line[6], line[7], line[8],
               line[9], line[10], line[11], line[12], line[13], line[14], line[15], text);
    }
}

// Looks for the first adapter with "Ethernet" in its friendly name and a valid IPv4 address; with
// several on that adapter, the last one stays. Returns 1 only when the adapters cannot be listed.
// If none matches it returns 0 and leaves `text` as it was.
int net_get_local_address(char *text, char *mask)
{
    std::vector<AdapterInfo> adapters;
    if (!adapter_list(adapters))
        return 1;
    for (const AdapterInfo &adapter : adapters) {
        const std::string name = adapter.friendly_name.substr(0, 127);
        if (name.find("Ethernet") == std::string::npos)
            continue;
        bool copied = false;
        for (const AdapterAddress &address : adapter.unicast) {
            in_addr check{};
            if (address.family != AF_INET || inet_pton(AF_INET, address.text.c_str(), &check) != 1)
                continue;
            std::snprintf(text, kLocalAddressSize, "%s", address.text.c_str());
            qDebug("Hostname: %s\n", text);
            if (mask && address.prefix_length > 0 && address.prefix_length <= 32) {
                in_addr bits{};
                // A prefix of 24 shifts by 8 and keeps the low 32 bits, 0xFFFFFF00, which is
                // 255.255.255.0. The range check above keeps the shift between 0 and 31.
                bits.s_addr = htonl(uint32_t(0xFFFFFFFFull << (32 - address.prefix_length)));
                inet_ntop(AF_INET, &bits, mask, kLocalAddressSize);
            }
            copied = true;
        }
        if (copied)
            break;
    }
    return 0;
}

// Once the time has passed, a waiting read fails and net_readfrom returns -1. Zero for both values
// means no limit.
int net_set_receive_timeout(int socket, long seconds, long microseconds)
{
    timeval tv{seconds, microseconds};
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Returns 1 when a read would not block, 0 on a timeout and -1 on an error. A hang-up or a socket
// error also gives 1, and the read that follows then reports it. A negative timeout waits without
// limit, and 0 only looks.
int net_wait_readable(int socket, int timeout_ms)
{
    pollfd p{socket, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

namespace {

// The `sendto` entry doubles as a mark: net_send_batch compares it with net_sendto to learn
// whether it may call the kernel's batch functions directly.
const NetBackend system_backend = {
    .init_client = net_init_client,
    .init_server = net_init_server,
    .readfrom = net_readfrom,
    .sendto = net_sendto,
    .wait_readable = net_wait_readable,
    .shutdown = net_shutdown,
    .close = net_close,
    .set_option = net_set_option,
    .set_receive_timeout = net_set_receive_timeout,
    .read_batch = net_read_batch,
};

}  // namespace

const NetBackend &net_system_backend() { return system_backend; }

int net_startup() { return 0; }  // the POSIX sockets need no start-up

int net_cleanup() { return 0; }

// A backend may leave `read_batch` null; its datagrams are then read one at a time, without
// waiting, until `max` or the first read that yields nothing. That path cannot tell an error from
// an empty queue and returns the count so far for both.
int net_read_batch(const NetBackend &sockets, int socket, NetDatagram *datagrams, int max)
{
    if (sockets.read_batch)
        return sockets.read_batch(socket, datagrams, max);
    int n = 0;
    while (n < max) {
        NetDatagram &d = datagrams[n];
        d.length = sockets.readfrom(socket, d.buffer, d.size, &d.from, false);
        if (d.length <= 0)
            break;
        ++n;
    }
    return n;
}

namespace {

// Whether the system cuts one send into equal datagrams (UDP segmentation):
// unknown until the first batch asks, off once a send of it was refused.
enum class Segmenting { Unknown, Yes, No };
// One answer for the whole process: the first socket asked decides for all, and a refusal on one
// socket turns segmenting off for the others too. It is atomic because several threads may send.
std::atomic<Segmenting> segmenting{Segmenting::Unknown};

// Only the success of the query matters; the value read is not used.
bool segmenting_serves(int socket)
{
    if (segmenting.load() == Segmenting::Unknown) {
        // A kernel without the option would send the whole buffer as one datagram.
        int value = 0;
        socklen_t size = sizeof value;
        const bool known = ::getsockopt(socket, SOL_UDP, UDP_SEGMENT, &value, &size) == 0;
        segmenting = known ? Segmenting::Yes : Segmenting::No;
    }
    return segmenting.load() == Segmenting::Yes;
}

// Sends `count` datagrams of `length` bytes as one buffer the kernel cuts
// into them: one trip through the network stack instead of one for each.
// Returns 0, or the errno.
int send_segmented(int socket, const uint8_t *data, int length, int count)
{
    iovec part{const_cast<uint8_t *>(data), size_t(length) * size_t(count)};
    // The buffer must be aligned as a cmsghdr because the header is written in place. CMSG_SPACE
    // counts the padding after the data, while CMSG_LEN below does not.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_UDP;
    header->cmsg_type = UDP_SEGMENT;
    header->cmsg_len = CMSG_LEN(sizeof(uint16_t));
    // The option takes 16 bits. The length fits because the caller sends more than one datagram
    // this way only when together they stay within kMaxSegmentedBytes.
    const auto size = uint16_t(length);
    std::memcpy(CMSG_DATA(header), &size, sizeof size);
    return ::sendmsg(socket, &message, MSG_NOSIGNAL) < 0 ? errno : 0;
}

// A segmented send: the kernel cuts at most 64 datagrams from a buffer of
// at most 64 kB.
constexpr int kMaxSegmentedBytes = 65000;

// The system's batch send. A send fails at the first datagram that cannot
// go: that one is counted and passed over, and the rest go on. An error the
// socket holds (a refusal of an earlier datagram) fails the send it meets,
// as it fails one lone send. A segmented send the system refuses (a network
// adapter that cannot compute the checksums) leaves segmenting off; the
// datagrams then go in one call that takes them one by one.
int system_send_batch(int socket, const uint8_t *data, int length, int count, int *error)
{
    mmsghdr headers[kMaxBatch] = {};
    iovec parts[kMaxBatch];
    int failed = 0;
    int at = 0;
    // `at` is the next datagram to send. Each pass moves it on by those sent or by the one given
    // up, so the loop ends.
    while (at < count) {
        // With 100 datagrams of 1444 bytes, 65000 / 1444 gives 45, so the passes take 45, 45 and
        // 10; at 300 bytes kMaxBatch limits them to 64. A length above 65000 would give 0 and is
        // raised to 1. The length must be at least 1, which net_send_batch checks before the
        // division.
        const int wanted = std::min({count - at, kMaxBatch, std::max(1, kMaxSegmentedBytes / length)});
        const uint8_t *first = data + size_t(at) * size_t(length);
        if (wanted > 1 && segmenting_serves(socket)) {
            const int refused = send_segmented(socket, first, length, wanted);
            if (refused == 0) {
                at += wanted;
                continue;
            }
            if (refused != EIO && refused != EINVAL && refused != EOPNOTSUPP) {
                *error = refused;
                // Only the first datagram is given up although the whole piece was refused; the
                // next pass begins one further on and sends the others again.
                ++failed;
                ++at;
                continue;
            }
            qDebug("Network: the system does not cut one send into datagrams here (errno %d); each goes on its own",
                   refused);
            // Nothing was sent or counted, so the same datagrams go on to the call below.
            segmenting = Segmenting::No;
        }
        for (int k = 0; k < wanted; ++k) {
            parts[k] = {const_cast<uint8_t *>(first + size_t(k) * size_t(length)), size_t(length)};
            headers[k] = {};
            headers[k].msg_hdr.msg_iov = &parts[k];
            headers[k].msg_hdr.msg_iovlen = 1;
        }
        // The call stops at a datagram that fails and returns how many went before it. If the
        // fourth of ten fails, it returns 3; the next pass starts with that one, gets the error,
        // counts it and moves on.
        const int n = ::sendmmsg(socket, headers, unsigned(wanted), MSG_NOSIGNAL);
        if (n > 0) {
            at += n;
            continue;
        }
        *error = errno;
        ++failed;
        ++at;
    }
    return failed;
}

}  // namespace

// The datagrams lie back to back in `data`, each `length` bytes long, and the socket must be
// connected, as no address is given. Returns how many failed, not how many were sent. `error` is
// written only on a failure and ends up holding the last one.
int net_send_batch(const NetBackend &sockets, int socket, const void *data, int length, int count, int *error)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (length < 1) {
        *error = EINVAL;  // an empty datagram is none, as for a lone send
        return std::max(count, 0);
    }
    // The direct path bypasses the backend, so it is taken only when the backend sends through
    // net_sendto itself, and not while debugging, when each datagram should be logged.
    if (sockets.sendto == net_sendto && !net_debug)
        return system_send_batch(socket, bytes, length, count, error);
    int failed = 0;
    for (int k = 0; k < count; ++k) {
        if (sockets.sendto(socket, bytes + size_t(k) * size_t(length), length, nullptr) < 1) {
            *error = errno;
            ++failed;
        }
    }
    return failed;
}
