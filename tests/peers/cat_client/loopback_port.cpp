/*
 * Wraps the few socket calls needed to find, probe and open TCP ports on the loopback address.
 * Probing is a full connect followed by a close, so the server being probed sees a short
 * connection. Failures come back as 0 for a port and -1 for a socket.
 */
#include "tests/peers/cat_client/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

int loopback_free_port()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // Binding to port 0 lets the kernel pick a free one; getsockname then tells which.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

int loopback_connect(int port)
{
    // Close-on-exec keeps the socket out of programs started while it is open.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const sockaddr_in address = loopback(port);
    if (::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool loopback_accepts(int port)
{
    const int s = loopback_connect(port);
    if (s >= 0)
        ::close(s);
    return s >= 0;
}
