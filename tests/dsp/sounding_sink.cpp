#include "tests/dsp/sounding_sink.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

SoundingSink::SoundingSink(const QString &path) : path_(path)
{
    const QByteArray name = path.toLocal8Bit();
    ::mkfifo(name.constData(), 0600);
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_fd_ = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
    if (fd_ >= 0)
        ::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
    // Without its stop event the reader could not be ended; bytes() alone
    // then drains the pipe.
    if (fd_ >= 0 && stop_fd_ >= 0)
        reader_ = std::thread([this] { run(); });
}

SoundingSink::~SoundingSink()
{
    if (reader_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_fd_, &one, sizeof one);
        reader_.join();
    }
    for (int fd : {fd_, writer_fd_, stop_fd_})
        if (fd >= 0)
            ::close(fd);
    ::unlink(path_.toLocal8Bit().constData());
}

QByteArray SoundingSink::bytes()
{
    ++callers_;
    std::unique_lock<std::mutex> hold(lock_);
    --callers_;
    take_available();
    QByteArray all = kept_;
    // The last frames of a stream that ends inside a step.
    for (size_t k = 0; k < pending_size_; k++)
        if (pending_[k] != 0) {
            all.append(pending_.data(), qsizetype(pending_size_));
            break;
        }
    hold.unlock();
    callers_done_.notify_one();
    return all;
}

void SoundingSink::run()
{
    for (;;) {
        std::array<pollfd, 2> p{{{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}}};
        if (::poll(p.data(), p.size(), -1) < 0 && errno != EINTR)
            return;
        if (p[1].revents)
            return;
        if (p[0].revents & POLLIN) {
            std::unique_lock<std::mutex> hold(lock_);
            callers_done_.wait(hold, [this] { return callers_ == 0; });
            take_available();
        }
    }
}

void SoundingSink::take_available()
{
    // A step is one 64-bit word: silence is all its bits clear.
    static_assert(kStep == sizeof(uint64_t));
    const auto keep_unless_silent = [this](const char *step) {
        uint64_t word;
        std::memcpy(&word, step, sizeof word);
        if (word != 0)
            kept_.append(step, kStep);
    };
    // Only what the pipe holds now: a device playing silence as fast as the
    // processor goes fills it as fast as it is read, and a loop until the
    // pipe is empty would then never end.
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) < 0)
        return;
    while (queued > 0) {
        const ssize_t n = ::read(fd_, buffer_.data(), std::min(buffer_.size(), size_t(queued)));
        if (n <= 0)
            return;
        queued -= int(n);
        const char *at = buffer_.data();
        const char *end = at + n;
        while (pending_size_ > 0 && at < end) {
            pending_[pending_size_++] = *at++;
            if (pending_size_ == size_t(kStep)) {
                keep_unless_silent(pending_.data());
                pending_size_ = 0;
            }
        }
        for (; end - at >= kStep; at += kStep)
            keep_unless_silent(at);
        while (at < end)
            pending_[pending_size_++] = *at++;
    }
}
