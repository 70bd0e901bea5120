// Another sender on the radio's address and port, forging its data frames
// (a program on the radio's network, or a prankster): bound beside the
// simulated radio, it takes nothing sent to the radio and sends, at a steady
// rate, endpoint-6 frames holding a full-scale carrier in every sample of
// both receivers, numbered at random in the upper half of the count (which a
// radio counting from 0 reaches only after days), so none is ever near the
// radio's own numbers.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace hermes_sim {

class Forger {
public:
    Forger() = default;
    ~Forger() { stop(); }
    Forger(const Forger &) = delete;
    Forger &operator=(const Forger &) = delete;

    // Binds `address`:`port` (the radio's) and sends `per_second` frames a
    // second to the host at `host`; false with a reason when it cannot.
    bool start(const std::string &address, uint16_t port, sockaddr_in host, int per_second, std::string *error);
    void stop();
    uint64_t sent() const { return sent_; }

    // A forged frame with this number.
    static void build(uint8_t *frame, uint32_t sequence);

private:
    void send_loop(sockaddr_in host, int per_second);

    int socket_ = -1;
    std::thread sender_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<uint64_t> sent_{0};
};

}  // namespace hermes_sim
