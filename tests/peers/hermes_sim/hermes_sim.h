// A simulated Hermes-class radio on loopback: answers discovery, START and
// STOP on UDP port 1024, streams endpoint-6 frames for two receivers at the
// rate the host configures, paced by a monotonic clock, and records every
// command and transmit frame it gets. Faults can be switched on at run time.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hermes_sim {

enum class Signal { Tone, Count };

// Faults: extra datagrams between the good frames (short, long, bad sync),
// a sequence number that goes backwards, or no frames at all.
enum class Fault { None, Silence, Short, Long, BadSync, SequenceJump };

struct Options {
    std::string address = "127.0.0.2";  // must be a loopback address
    uint16_t port = 1024;
    Signal signal = Signal::Tone;
    double tone_offset_hz[2] = {1000.0, -2500.0};  // receiver 1, receiver 2
    double amplitude = 0.5;
    int rate = 48000;       // until the host's SET_CONFIG says otherwise
    double speed = 1.0;     // >1 streams faster than real time
    uint8_t board_type = 1;
    uint8_t code_version = 33;
    uint8_t reply_type = 0x02;  // 0x02 idle, 0x03 busy
    uint16_t ain5 = 1000;
    bool answer_discovery = true;
};

struct Received {
    int length;
    std::vector<uint8_t> bytes;
    uint16_t from_port;
    double at_seconds;  // monotonic clock
};

// A transmit frame as the radio read it.
struct TxFrame {
    double at_seconds;
    uint32_t sequence;
    uint8_t c0[2];      // first and second subframe
    uint32_t value[2];  // C1..C4 of each
    int16_t i[126];
    int16_t q[126];
};

class Radio {
public:
    explicit Radio(Options options);
    ~Radio();
    Radio(const Radio &) = delete;
    Radio &operator=(const Radio &) = delete;

    // Binds and starts the threads; false with a reason when it cannot.
    bool start(std::string *error);
    void stop();

    void set_fault(Fault fault, int every_frames = 50);

    int discovery_requests() const { return discovery_requests_; }
    int starts() const { return starts_; }
    int stops() const { return stops_; }
    uint64_t frames_sent() const { return frames_sent_; }
    bool streaming() const { return streaming_; }
    int rate() const { return rate_; }
    uint16_t host_data_port() const { return host_port_; }

    // Everything received, in order, and the 1032-byte frames decoded.
    std::vector<Received> received() const;
    std::vector<TxFrame> tx_frames() const;
    void clear_records();

    // Sends raw bytes from the radio's socket to the host's data port.
    void send_raw(const std::vector<uint8_t> &bytes);

private:
    void receive_loop();
    void stream_loop();
    void handle(const uint8_t *data, int length, const sockaddr_in &from);
    void send_frame(uint32_t sequence, uint64_t first_sample, int length, bool bad_sync);
    void fill_samples(uint8_t *frame, uint64_t first_sample);

    Options options_;
    int socket_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<bool> streaming_{false};
    std::atomic<int> rate_;
    std::atomic<int> discovery_requests_{0}, starts_{0}, stops_{0};
    std::atomic<uint64_t> frames_sent_{0};
    std::atomic<uint16_t> host_port_{0};
    std::atomic<uint32_t> host_ip_{0};
    std::atomic<Fault> fault_{Fault::None};
    std::atomic<int> fault_every_{50};
    std::atomic<uint64_t> stream_epoch_{0};  // bumped by every START
    mutable std::mutex records_mutex_;
    std::vector<Received> received_;
    std::vector<TxFrame> tx_frames_;
    std::thread receiver_, streamer_;
};

// The counting pattern's value of sample n of a receiver, as the host
// decodes it (whole numbers of 1/8388607).
int32_t count_value(uint64_t n, int receiver, bool q);

}  // namespace hermes_sim
