// A small socket library over POSIX sockets for the Hermes link. Sockets are
// plain descriptors held as ints; -1 is no socket. The "client" set-up binds
// (and listens, for TCP), the "server" set-up connects.
#pragma once

#include <netinet/in.h>

// The library's own log switch; nothing in the program sets it.
extern int net_debug;

int net_startup();
int net_cleanup();
int net_close(int socket);
// Ends both directions, so a thread waiting in a receive comes back at once;
// the descriptor stays valid until net_close.
int net_shutdown(int socket);

// The service text that binds a client socket to any free port.
inline constexpr const char *kNetAnyPort = "0";

int net_init_client(const char *host, const char *service, const char *protocol);
int net_init_server(const char *host, const char *service, const char *protocol);

// Receives one datagram. Returns its full length, which is larger than
// `size` when the datagram was longer than the buffer and was cut; -1 on
// error or for an empty datagram. With `wait` false it returns -1 at once
// when no datagram is queued.
int net_readfrom(int socket, void *buffer, int size, sockaddr_in *from, bool wait = true);
// Sends one datagram to `to`, or with `to` null to the peer the socket is
// connected to: the kernel then keeps that peer's route instead of looking it
// up for every datagram.
int net_sendto(int socket, const void *data, int length, const sockaddr_in *to);

// One datagram of a batch read: the caller's buffer and its size; the read
// fills in the datagram's full length (larger than `size` for a cut one)
// and its sender.
struct NetDatagram {
    void *buffer;
    int size;
    int length;
    sockaddr_in from;
};
// Takes up to `max` datagrams that are queued, without waiting, in one
// call; returns how many (0 when none is queued), -1 on error.
int net_read_batch(int socket, NetDatagram *datagrams, int max);

void net_hex_dump(long base, const void *data, int length);

// The last IPv4 address of the first adapter whose name contains
// "Ethernet", into `text` (32 bytes), and its network mask from the
// adapter's prefix into `mask` (32 bytes, when given; unchanged when the
// prefix is unknown). 1 when the adapter list could not be read; 0
// otherwise, the texts unchanged when no address was found.
int net_get_local_address(char *text, char *mask = nullptr);

// Socket options the driver sets; 0 or the system's -1.
int net_set_option(int socket, int level, int name, int value);
int net_set_receive_timeout(int socket, long seconds, long microseconds);
// Waits up to `timeout_ms` for a datagram to read: 1 when one is there (or
// the socket was shut down), 0 on time-out, -1 on error.
int net_wait_readable(int socket, int timeout_ms);

// The socket calls a driver makes, so it can be handed a stand-in (a fuzz
// target's or a test's) that serves them without a network. The net_* calls
// above are the system's.
struct NetBackend {
    int (*init_client)(const char *host, const char *service, const char *protocol);
    int (*init_server)(const char *host, const char *service, const char *protocol);
    int (*readfrom)(int socket, void *buffer, int size, sockaddr_in *from, bool wait);
    int (*sendto)(int socket, const void *data, int length, const sockaddr_in *to);
    int (*wait_readable)(int socket, int timeout_ms);
    int (*shutdown)(int socket);
    int (*close)(int socket);
    int (*set_option)(int socket, int level, int name, int value);
    int (*set_receive_timeout)(int socket, long seconds, long microseconds);
    // Optional: a stand-in without it is read one datagram at a time.
    int (*read_batch)(int socket, NetDatagram *datagrams, int max) = nullptr;
};
// The system's sockets, for a stand-in that changes only some of the calls.
const NetBackend &net_system_backend();
// net_read_batch through `sockets`; one without a batch read is read one
// datagram at a time.
int net_read_batch(const NetBackend &sockets, int socket, NetDatagram *datagrams, int max);
// Sends `count` datagrams of `length` bytes each, laid end to end from
// `data`, to the socket's connected peer: through the system's sockets in as
// few calls as the system takes, through a stand-in's own send one by one. A
// datagram that fails is passed over as a lone send would be; returns how
// many failed, and the last failure's errno in `error`.
int net_send_batch(const NetBackend &sockets, int socket, const void *data, int length, int count, int *error);

// Owns one descriptor of `sockets` (the system's unless given) and closes it
// there when it goes out of scope.
class NetSocket {
public:
    explicit NetSocket(int fd = -1, const NetBackend &sockets = net_system_backend()) : sockets_(&sockets), fd_(fd)
    {
    }
    ~NetSocket() { sockets_->close(fd_); }
    NetSocket(const NetSocket &) = delete;
    NetSocket &operator=(const NetSocket &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    const NetBackend *sockets_;
    int fd_;
};
