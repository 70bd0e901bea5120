#include "platform/console_lock/console_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ConsoleLock::ConsoleLock(const QString &path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock needs no write: a lock file in a read-only folder still tells
    // whether another console runs.
    const bool read_only = fd_ < 0 && (errno == EROFS || errno == EACCES);
    if (read_only)
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        problem_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error != EWOULDBLOCK) {
            problem_ = QString::fromLocal8Bit(std::strerror(error));
            return;
        }
        state_ = State::HeldElsewhere;
        read_holder();
        return;
    }
    state_ = State::Held;
    holder_pid_ = ::getpid();
    holder_program_ = QCoreApplication::applicationName();
    const QByteArray who = QByteArray::number(holder_pid_) + '\n' + holder_program_.toUtf8() + '\n';
    // Only words for the message of a second start: the lock holds without them.
    if (read_only)
        return;
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, who.constData(), size_t(who.size()), 0) != who.size())
        qWarning("%s: cannot note this console's process in it: %s", qUtf8Printable(path_), std::strerror(errno));
}

ConsoleLock::~ConsoleLock()
{
    // Closing drops the lock; the file stays, as removing it could let a
    // starting console lock a file that is already gone.
    if (fd_ >= 0)
        ::close(fd_);
}

void ConsoleLock::read_holder()
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    holder_pid_ = lines.value(0).trimmed().toLongLong();
    holder_program_ = QString::fromUtf8(lines.value(1).trimmed());
}
