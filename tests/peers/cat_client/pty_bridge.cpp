/*
 * Joins two raw pseudo-terminals through their master ends. One thread polls both masters and a
 * stop pipe, records each chunk under a mutex and passes it to the other side. The recorded text
 * is all that the relay thread and the callers share while it runs, and callers get copies of it.
 */
#include "tests/peers/cat_client/pty_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool open_raw_pair(int &master, int &slave, std::string &path)
{
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    path = name;
    return true;
}

// A write may take only part of the data, so this goes on from where it stopped; an error drops
// the rest.
void write_all(int fd, const char *data, ssize_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, data, size_t(n));
        if (done <= 0)
            return;
        data += done;
        n -= done;
    }
}

void close_fd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

PtyBridge::PtyBridge()
{
    if (pipe(stop_pipe_) != 0)
        return;
    if (!open_raw_pair(server_.master, server_.slave, server_path_) ||
        !open_raw_pair(client_.master, client_.slave, client_path_))
        return;
    valid_ = true;
    // Started last, once all the descriptors it polls are open. If a step above fails there is no
    // thread, and the destructor only closes what was opened.
    thread_ = std::thread([this] { relay(); });
}

PtyBridge::~PtyBridge()
{
    if (thread_.joinable()) {
        // The relay waits in poll without a time limit, so a byte in the pipe is what wakes it. It
        // must have ended before the descriptors are closed.
        write_all(stop_pipe_[1], "x", 1);
        thread_.join();
    }
    for (int *fd : {&server_.master, &server_.slave, &client_.master, &client_.slave,
                    &stop_pipe_[0], &stop_pipe_[1]})
        close_fd(*fd);
}

std::string PtyBridge::from_client()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return from_client_;
}

std::string PtyBridge::from_server()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return from_server_;
}

int PtyBridge::client_sent(const std::string &command)
{
    const std::string sent = from_client();
    int count = 0;
    // Counts in the raw byte stream: "IF;FA;IF;" holds "IF;" twice.
    for (size_t at = sent.find(command); at != std::string::npos; at = sent.find(command, at + 1))
        ++count;
    return count;
}

void PtyBridge::relay()
{
    pollfd fds[3] = {{server_.master, POLLIN, 0}, {client_.master, POLLIN, 0},
                     {stop_pipe_[0], POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            {
                // The lock covers only the append, not the write, which may block. Recording first
                // means that bytes are already in the record when the other side receives them.
                std::lock_guard<std::mutex> lock(mutex_);
                (i == 0 ? from_server_ : from_client_).append(buffer, size_t(n));
            }
            write_all(i == 0 ? client_.master : server_.master, buffer, n);
        }
    }
}
