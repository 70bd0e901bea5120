#include "core/regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kind_problem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket, not a file");
    return QStringLiteral("is not a plain file");
}

QString errno_problem(int error)
{
    if (error == ENOENT)
        return QStringLiteral("does not exist");
    return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

RegularFileRead read_regular_file(const QString &path, qint64 max_bytes)
{
    RegularFileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer; the descriptor's own kind is checked before any read.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        result.exists = error != ENOENT;
        result.problem = errno_problem(error);
        return result;
    }
    result.exists = true;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.problem = errno_problem(errno);
        return result;
    }
    result.problem = kind_problem(st.st_mode);
    if (!result.problem.isEmpty())
        return result;
    // A plain file never blocks; read on to its end or one byte past the
    // bound, so a file that grew since fstat is still caught as too large.
    QByteArray data;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.problem = errno_problem(errno);
            return result;
        }
        if (n == 0)
            break;
        data.append(chunk, n);
        if (data.size() > max_bytes) {
            result.too_large = true;
            result.problem = QStringLiteral("is larger than %1 bytes").arg(max_bytes);
            return result;
        }
    }
    result.data = std::move(data);
    return result;
}
