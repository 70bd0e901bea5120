#include "core/file_write.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string system_error(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Why what is there under the name must not be replaced, or empty.
std::string kept_in_place(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};  // nothing there, or a link to nothing: the new file takes its place
    if (S_ISDIR(st.st_mode))
        return "a folder is in its place";
    if (!S_ISREG(st.st_mode))
        return "it is not a plain file";
    if (::access(path.c_str(), R_OK) != 0)
        return "it cannot be read (" + system_error(errno) + ")";
    return {};
}

// The file a link names, so that the link stays and its file is replaced.
std::string target_of(const std::string &path)
{
    char resolved[PATH_MAX];
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

std::string folder_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// A new file beside `target` under a name no other writer uses (this
// process's id and a count: what a killed writer left is never opened).
int open_temporary(const std::string &target, std::string &name)
{
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The rename is only lasting once the folder's entry is on disk too. A
// failure here leaves the new file in place, so it is no failure of the save.
void sync_folder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string write_file_whole(const std::string &path, std::string_view bytes)
{
    if (const std::string kept = kept_in_place(path); !kept.empty())
        return kept;
    const std::string target = target_of(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string temporary;
    const int fd = open_temporary(target, temporary);
    if (fd < 0)
        return system_error(errno);
    // The new file keeps the old one's permissions; a first one gets those
    // of any file the program makes.
    bool done = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0) && write_all(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary.c_str());
        return system_error(error);
    }
    sync_folder(folder_of(target));
    return {};
}
