/*
 * Sends forged frames over UDP from a thread of its own. start() binds the socket and launches
 * send_loop(), which builds and sends one frame per period until stop() raises a flag that both
 * share under the mutex.
 */
#include "tests/peers/hermes_sim/forger.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

namespace hermes_sim {

namespace {

constexpr int kFrameSize = 1032;
constexpr int kGroupBytes = 14;  // I and Q of two receivers, 24 bits each, and the microphone
constexpr int kGroups = 36;

// Big-endian, the low 24 bits only: 0x7FFFFF goes out as 7F FF FF.
void put24(uint8_t *p, int32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

}  // namespace

void Forger::build(uint8_t *frame, uint32_t sequence)
{
    std::memset(frame, 0, kFrameSize);
    frame[0] = 0xEF;
    frame[1] = 0xFE;
    frame[2] = 0x01;
    frame[3] = 0x06;
    for (int k = 0; k < 4; ++k)
        frame[4 + k] = uint8_t(sequence >> (24 - 8 * k));
    // Each 512-byte half has 3 sync bytes, 5 control bytes left zero, then 36 groups of 14 bytes:
    // 8 + 8 + 504 = 520, where the second half begins.
    for (const int at : {8, 520}) {
        frame[at] = frame[at + 1] = frame[at + 2] = 0x7F;
        for (int g = 0; g < kGroups; ++g)
            for (const int sample : {0, 6})
                put24(frame + at + 8 + g * kGroupBytes + sample, 0x7FFFFF);  // I of each receiver
    }
}

bool Forger::start(const std::string &address, uint16_t port, sockaddr_in host, int per_second, std::string *error)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bind_to{};
    bind_to.sin_family = AF_INET;
    bind_to.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &bind_to.sin_addr);
    // Connected to a peer that never sends, it is no match for what the
    // host sends the radio: the radio's socket keeps taking all of it.
    sockaddr_in nobody = bind_to;
    // send_loop() names the host in each sendto(), so this peer does not redirect the frames.
    nobody.sin_port = htons(9);
    if (::bind(socket_, reinterpret_cast<sockaddr *>(&bind_to), sizeof bind_to) != 0 ||
        ::connect(socket_, reinterpret_cast<sockaddr *>(&nobody), sizeof nobody) != 0) {
        if (error)
            *error = std::string("the forger cannot take ") + address + ": " + std::strerror(errno);
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    sender_ = std::thread([this, host, per_second] { send_loop(host, per_second); });
    return true;
}

void Forger::stop()
{
    {
        // Set under the lock, so the sender cannot miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before the socket closes, as the loop still sends on it; not joinable if start()
    // never succeeded.
    if (sender_.joinable())
        sender_.join();
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

void Forger::send_loop(sockaddr_in host, int per_second)
{
    std::mt19937 random(1032);
    uint8_t frame[kFrameSize];
    const auto period = std::chrono::nanoseconds(1'000'000'000 / per_second);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
        // The top bit is forced on: a draw of 5 becomes 0x80000005.
        build(frame, uint32_t(random()) | 0x80000000u);
        ::sendto(socket_, frame, sizeof frame, 0, reinterpret_cast<const sockaddr *>(&host), sizeof host);
        ++sent_;
        // Counted from the last deadline, not from now, so late wake-ups do not lower the average
        // rate.
        next += period;
    }
}

}  // namespace hermes_sim
