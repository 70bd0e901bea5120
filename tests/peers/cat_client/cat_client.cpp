/*
 * Drives a serial line through one file descriptor, which the client closes when it is destroyed.
 * A negative descriptor stands for a closed line: sending then fails and reading returns an empty
 * string. Both read methods share one loop that polls until a wanted ending or the time limit.
 */
#include "tests/peers/cat_client/cat_client.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

CatClient::CatClient(const std::string &path)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        return;
    termios tio{};
    if (tcgetattr(fd_, &tio) == 0) {
        // A terminal in its default line mode holds input back until a newline and echoes it, and
        // CAT replies end in ";" with no newline.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
}

CatClient::~CatClient()
{
    close();
}

void CatClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CatClient::send(const std::string &bytes)
{
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return fd_ >= 0;
}

std::string CatClient::read_until(const std::string &end, int timeout_ms)
{
    std::string got;
    QElapsedTimer timer;
    timer.start();
    while (fd_ >= 0 && timer.elapsed() < timeout_ms) {
        // Tested before each poll, so a reply that is already complete returns without waiting:
        // "ID019;" ends the loop when `end` is ";".
        if (!end.empty() && got.size() >= end.size() &&
            got.compare(got.size() - end.size(), end.size(), end) == 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(timeout_ms - timer.elapsed())) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    return got;
}

std::string CatClient::read_for(int timeout_ms)
{
    return read_until(std::string(), timeout_ms);
}
