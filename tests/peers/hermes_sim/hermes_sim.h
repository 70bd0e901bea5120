// A simulated Hermes-class radio on loopback that behaves as a real one:
// answers discovery (idle, or busy while it streams), START and STOP on UDP
// port 1024 (streaming to the host that sent START last), streams
// endpoint-6 frames for two receivers at the rate the host configures, paced
// by a monotonic clock, with each pair Q first; sends zeros until the host
// assigned the ADCs; stops streaming when no host frame came for 2 s (the
// watchdog); decodes and records the registers and every transmit frame.
// Like a real receiver the tone sits on a noise floor of the ADC's own,
// uniform at every rate; the decoded attenuators and preamp act on the tone
// only, as they act on what comes in from the antenna.
// Faults can be switched on at run time.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace hermes_sim {

// Tone: one tone per receiver at its offset. Count: a counting pattern.
// Loud: at each receiver's offset an FM broadcast carrier (75 kHz deviation)
// and a plain carrier 20 kHz above it, together near the converter's full
// scale, as a strong station next door gives.
enum class Signal { Tone, Count, Loud };

// Options::catch_up_frames for a radio that never gives up its clock.
constexpr int kKeepClock = 1 << 30;

// Faults: extra datagrams between the good frames (short, long, bad sync),
// a sequence number that goes backwards, a frame lost on the way (its
// sequence number and samples skipped), or no frames at all.
enum class Fault { None, Silence, Short, Long, BadSync, SequenceJump, Gap };

struct Options {
    std::string address = "127.0.0.2";  // must be a loopback address
    uint16_t port = 1024;
    Signal signal = Signal::Tone;
    double tone_offset_hz[2] = {1000.0, -2500.0};  // receiver 1, receiver 2
    // The tone with the front end at 0 dB (no attenuation, preamp off):
    // -73 dBFS, a strong signal on the air.
    double amplitude = 2.24e-4;
    // The noise floor in dBFS per Hz of the stream's rate (a full-scale
    // complex tone is 0 dBFS); minus infinity for none. The counting pattern
    // never gets noise.
    double noise_dbfs_per_hz = -149.0;
    int rate = 48000;       // until the host's SET_CONFIG says otherwise
    double speed = 1.0;     // >1 streams faster than real time
    // After a hold-up of the stream thread, at most this many frames go out
    // at once; the rest of the time lost is given up (counted). kKeepClock
    // sends all the time owes, as a radio's clock never stops: the host sees
    // the burst it would find queued after a stall of its own.
    int catch_up_frames = 16;
    uint8_t board_type = 1;
    uint8_t code_version = 33;
    // 0x02 idle, 0x03 busy with a host of its own (it takes no START); while
    // it streams it answers busy in any case.
    uint8_t reply_type = 0x02;
    uint16_t ain5 = 1000;
    bool answer_discovery = true;
    // The first requests go unanswered, as from a radio still starting up.
    int unanswered_discoveries = 0;
    uint8_t mac_last = 0x01;  // last byte of the MAC address 02-00-00-00-00-xx
    int watchdog_ms = 2000;
    bool record = true;  // keep every datagram and host frame (for tests)
};

// The front end and filters as the last registers set them.
struct FrontEnd {
    int alex_attenuator_db;  // SET_CONFIG C3 bits 0-1
    bool preamp;             // SET_CONFIG C3 bit 2
    int step_attenuator_db;  // PREAMP_CTRL C4 bits 0-4; -1 while not enabled
    int rx_input;            // SET_CONFIG C3 bits 5-6
    int relay;               // SET_CONFIG C4 bits 0-1
    uint8_t drive_c2;        // DRIVE_PA_LEVELS C2: Apollo and manual-filter bits
    uint8_t high_pass;       // DRIVE_PA_LEVELS C3
    uint8_t low_pass;        // DRIVE_PA_LEVELS C4
};

struct Received {
    int length;
    std::vector<uint8_t> bytes;
    uint16_t from_port;
    double at_seconds;  // monotonic clock
};

// A host frame as the radio read it (each pair Q first).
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
    // Stops streaming as a radio does after its watchdog or a reset; the
    // next START starts it again.
    void halt() { streaming_ = false; }
    uint64_t frames_skipped() const { return frames_skipped_; }

    int discovery_requests() const { return discovery_requests_; }
    // The port the last discovery request came from (0 before any): the
    // one its reply goes to.
    uint16_t discovery_port() const { return discovery_port_; }
    int watchdog_stops() const { return watchdog_stops_; }
    bool adc_assigned() const { return adc_assigned_; }
    // The last value of a register (C0 without MOX), and whether it came.
    uint32_t register_value(uint8_t code) const;
    bool register_seen(uint8_t code) const;
    // The MOX bit of the last host frame: the radio transmits.
    bool keyed() const;
    FrontEnd front_end() const;
    int starts() const { return starts_; }
    int stops() const { return stops_; }
    uint64_t frames_sent() const { return frames_sent_; }
    // Frames the stream gave up after hold-ups longer than its catch-up:
    // while 0, the radio kept its clock.
    uint64_t frames_given_up() const { return frames_given_up_; }
    bool streaming() const { return streaming_; }
    int rate() const { return rate_; }
    uint16_t host_data_port() const { return host_port_; }
    // Where the stream goes (port 0 before the first START).
    sockaddr_in host() const;
    // Processor time the radio's own threads have used.
    double cpu_seconds();

    // Everything received, in order, and the 1032-byte frames decoded.
    std::vector<Received> received() const;
    std::vector<TxFrame> tx_frames() const;
    size_t tx_frame_count() const;
    // Host frames received since the start, recorded or not.
    uint64_t host_frames() const { return host_frames_; }
    void clear_records();

    // Sends raw bytes from the radio's socket to the host's data port.
    void send_raw(const std::vector<uint8_t> &bytes);

private:
    struct Round;     // what the frames sent at one wake-up share
    class Outgoing;   // the datagrams of one wake-up, sent in one call
    void receive_loop();
    void stream_loop();
    void send_owed(uint64_t owed, uint32_t &sequence, uint64_t &sample, Outgoing &out);
    void handle(const uint8_t *data, int length, const sockaddr_in &from);
    void build_frame(uint8_t *frame, uint32_t sequence, uint64_t first_sample, bool bad_sync, const Round &round);
    void fill_samples(uint8_t *frame, uint64_t first_sample, const Round &round);
    // The loud signal's sample k of the frame for receiver r, (Q, I), at
    // first_sample + k; advances the FM carrier's phase.
    void loud_sample(int r, uint64_t n, const Round &round, double &q, double &i);
    Round round_signal() const;
    // What the front end does to the signal of receiver 0 or 1 (its ADC's
    // attenuators and preamp), as a factor.
    double signal_gain(int receiver) const;

    Options options_;
    int socket_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<bool> streaming_{false};
    std::atomic<int> rate_;
    std::atomic<int> discovery_requests_{0}, starts_{0}, stops_{0}, watchdog_stops_{0};
    std::atomic<bool> adc_assigned_{false};
    std::atomic<double> last_host_frame_{0.0};
    uint32_t registers_[64] = {};  // by C0 >> 1, under records_mutex_
    bool seen_[64] = {};
    bool keyed_ = false;           // under records_mutex_
    std::atomic<uint64_t> frames_sent_{0}, frames_skipped_{0}, frames_given_up_{0}, host_frames_{0};
    std::atomic<uint16_t> host_port_{0};
    std::atomic<uint16_t> discovery_port_{0};
    std::atomic<uint32_t> host_ip_{0};
    std::atomic<Fault> fault_{Fault::None};
    std::atomic<int> fault_every_{50};
    std::atomic<uint64_t> stream_epoch_{0};  // bumped by every START
    mutable std::mutex records_mutex_;
    std::vector<Received> received_;
    std::vector<TxFrame> tx_frames_;
    std::mt19937 noise_source_;  // the stream thread's: where each frame's noise starts
    double fm_phase_[2] = {};    // the stream thread's: the loud FM carrier's phase
    std::thread receiver_, streamer_;
};

// The counting pattern's value of sample n of a receiver, as the host
// decodes it (whole numbers of 1/8388607).
int32_t count_value(uint64_t n, int receiver, bool q);

}  // namespace hermes_sim
