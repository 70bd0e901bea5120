/*
 * Unshares the namespaces, then maps the user's own ids through the files in /proc/self.
 */
#include "tests/support/user_namespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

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

}  // namespace

std::string enter_user_namespace(int namespaces)
{
    // Read before unshare: until the maps are written, the new namespace reports the overflow id
    // instead.
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | namespaces) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // The kernel refuses an unprivileged gid_map until setgroups is denied. "1000 1000 1" maps one
    // id, 1000, to itself.
    if (!write_file("/proc/self/setgroups", "deny") || !write_file("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !write_file("/proc/self/gid_map", gid + " " + gid + " 1"))
        return std::string("mapping the user: ") + std::strerror(errno);
    return {};
}
