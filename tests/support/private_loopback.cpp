#include "tests/support/private_loopback.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool write_file(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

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
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        *why = failed("bringing loopback up");
    ::close(fd);
    return up;
}

}  // namespace

bool enter_private_loopback(std::string *why)
{
    std::string reason;
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    bool entered = ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    if (!entered) {
        reason = failed("unshare");
    } else if (!write_file("/proc/self/setgroups", "deny") || !write_file("/proc/self/uid_map", uid + " " + uid + " 1") ||
               !write_file("/proc/self/gid_map", gid + " " + gid + " 1")) {
        // The user keeps its own id inside, so the files it makes are its own.
        reason = failed("mapping the user");
        entered = false;
    } else {
        entered = loopback_up(&reason);
    }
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
