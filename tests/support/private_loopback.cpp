/*
 * Moves the process into a network namespace of its own, then raises the loopback there, and words
 * the outcome for a benchmark's output. Failures travel as text: an empty reason means success.
 */
#include "tests/support/private_loopback.h"
#include "tests/support/user_namespace.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string failed(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool loopback_up(std::string *why)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = failed("socket");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        // The flags read just before are kept and IFF_UP added, since the second call sets the
        // whole word.
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // The reason is taken before close, which could change errno.
    if (!up)
        *why = failed("bringing loopback up");
    ::close(fd);
    return up;
}

}  // namespace

bool enter_private_loopback(std::string *why)
{
    std::string reason = enter_user_namespace(CLONE_NEWNET);
    // When the namespace is refused, && stops here and the shared loopback is not touched.
    const bool entered = reason.empty() && loopback_up(&reason);
    if (why)
        *why = reason;
    return entered;
}

std::string private_loopback_line(bool entered, const std::string &why)
{
    if (entered)
        return "network: a loopback of its own (no other program's datagrams)";
    return "network: the shared loopback (" + why +
           "): another program on the radio's address at the same time would disturb the run";
}
