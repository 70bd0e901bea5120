// Private to the Hermes driver's files: the link one open of the radio
// made, shared by its receive half (hermes_receive.cpp), its transmit half
// (hermes_transmit.cpp), its settings (hermes_settings.cpp) and the device
// that opens and closes it (hermes_device.cpp).
#pragma once

#include "core/settings.h"
#include "core/worker.h"
#include "radio/drivers/hermes.h"
#include "radio/drivers/hermes_discovery.h"
#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/hermes_ring.h"
#include "radio/net/net.h"
#include "radio/sdrio_log_limit.h"

#include <QElapsedTimer>

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Everything one open of the radio made: the radio record, the frame
// sender's control image and round, the rings, the pace of the host stream,
// the counters, the data socket and the two worker threads. The threads'
// bodies share it with the device, so a body a close had to detach still
// finds it whole until it ends.
struct HermesLink : std::enable_shared_from_this<HermesLink> {
    using Clock = std::chrono::steady_clock;
    static constexpr int kTextSize = 32;
    static constexpr int kCommandLogCodes = 0x30 / 2 + 1;
    // Frames owed after a stall beyond this many are skipped, not sent in a burst.
    static constexpr int kMaxOwedFrames = 32;
    // Unkeyed, the host frames carry no samples the radio waits for: the
    // transmit thread sends what is owed when its own wait ends (every
    // 20 ms), or as soon as this many are owed. Keyed, every frame goes out
    // as soon as it is owed.
    static constexpr int kUnkeyedBatchFrames = 16;
    int owed_wake_level() const { return mox ? 1 : kUnkeyedBatchFrames; }

    static int64_t ns_of(Clock::time_point t)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }
    static int64_t now_ns() { return ns_of(Clock::now()); }

    // The radio record, cleared at every open; written only by open.
    struct HermesRadio {
        char address[kTextSize];
        uint8_t mac[6];
        uint8_t board_type;
        uint8_t code_version;
        uint8_t receivers;
        in_addr ip;
    };

    // A recursive lock that can also be waited for a bounded while, made of a
    // std::mutex and a condition variable: the race detector follows these, not
    // the timed lock of std::recursive_timed_mutex (pthread_mutex_clocklock).
    class SenderLock {
    public:
        void lock()
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return available(); });
            take();
        }
        bool try_lock_for(std::chrono::milliseconds wait)
        {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, wait, [&] { return available(); }))
                return false;
            take();
            return true;
        }
        void unlock()
        {
            {
                std::lock_guard lock(mutex_);
                if (--depth_ > 0)
                    return;
                owner_ = std::thread::id();
            }
            released_.notify_all();
        }

    private:
        bool available() const { return depth_ == 0 || owner_ == std::this_thread::get_id(); }
        void take()
        {
            owner_ = std::this_thread::get_id();
            ++depth_;
        }

        std::mutex mutex_;
        std::condition_variable released_;
        std::thread::id owner_;
        int depth_ = 0;
    };

    // Counted since the last START.
    struct Counters {
        std::atomic<uint64_t> frames_received{0}, frames_lost{0}, frames_out_of_sequence{0}, rx_dropped[2]{},
            frames_sent{0}, tx_underruns{0}, tx_dropped{0};
        std::atomic<int> start_retries{0}, stream_stops{0};
        void clear()
        {
            frames_received = frames_lost = frames_out_of_sequence = frames_sent = tx_underruns = tx_dropped = 0;
            rx_dropped[0] = rx_dropped[1] = 0;
            start_retries = stream_stops = 0;
        }
    };

    // The receive thread's own: its log limits, the radio's clock as the
    // stream counts it, and the batch its reads fill (hermes_receive.cpp).
    class RxLog;
    struct RxClock;
    struct RxBatch;
    // The transmit thread's watch of a silent radio (hermes_transmit.cpp).
    struct Supervision;

    explicit HermesLink(HermesNetwork network);
    ~HermesLink();

    int open(int channel, const char *args);
    int close(int channel);
    int read(int channel, sdrio_sample *buffer, int count);
    int write(int channel, sdrio_sample *buffer, int count);
    int set_rx_sample_rate(int channel, double rate);
    int set_rx_frequency(int channel, double frequency);
    int set_rx_gain(int channel, double gain);
    int set_rx_agc(int channel, int agc);
    int set_rx_antenna(int channel, const char *antenna);
    int set_rx_bandwidth(int channel, double bandwidth);
    int set_tx_frequency(int channel, double frequency);
    int set_tx_gain(int channel, double gain);
    int set_tx_antenna(int channel, const char *antenna);
    int set_tx_bandwidth(int channel, double bandwidth);
    int set_tx_sample_rate(int channel, double rate);
    int set_channel_mode(int channel, int mode);
    int start_rx_stream(int channel);
    int stop_rx_stream(int channel);
    int start_tx_stream(int channel);
    int gpio_config(int channel);
    int gpio_write(int channel, int value);
    int get_temperature(int channel, double *celsius);
    bool lost(int channel);
    sdrio_damage stream_damage(int channel);
    sdrio_stops stream_stops(int channel);
    void get_statistics(hermes_statistics *out);

    void wake_readers();
    void clear_rx_rings();
    void forget_reads(int receiver);
    void note_read(int channel);
    bool ring_is_read(int receiver, int n);
    void clear_tx_ring();
    void log_command(const uint8_t *c);
    int take_tx_samples(sdrio_sample *samples);
    bool socket_gone(int socket, const char *what);
    void build_frame(uint8_t *frame, uint8_t command, uint32_t value, bool with_samples);
    int send_frames(int socket, int count);
    int send_frame(int socket, uint8_t command, uint32_t value, bool with_samples);
    void send_stream_frames(int count);
    int publish(hermes_round_step step);
    void mark(hermes_round_step step);
    int send_start_stop(bool start);
    uint32_t check_sequence(uint32_t sequence, Clock::time_point now, RxClock &clock, RxLog &log);
    void advance_clock(uint32_t frames, Clock::time_point now, RxClock &clock);
    void push_samples(const sdrio_sample *rx1, const sdrio_sample *rx2, int n, RxLog &log);
    void take_batch(RxBatch &batch, int count, Clock::time_point now, RxClock &clock, RxLog &log);
    std::chrono::microseconds gather_time();
    void size_receive_buffer(int socket);
    void rx_body(Worker *self);
    void supervise(Supervision &s);
    void tx_body(Worker *self);
    void wake_tx_thread();
    Worker *start_worker(int kind, void (HermesLink::*body)(Worker *));
    bool end_workers();
    bool reset_for_open();
    bool take_direct_address(const char *args);
    HermesDiscoveryPlan discovery_plan();
    void take_radio(const HermesFound &found);
    int open_failed(std::string why);
    void log_statistics();
    void update_drive_level();

    // The radio record, cleared at every open; written only by open.
    HermesRadio radio{};

    // The control image, the outgoing sequence number, the round and the
    // command log memory belong to the frame sender and are touched only
    // under this lock, so every frame is built and sent whole.
    SenderLock send_mutex;
    hermes_control control{};
    uint32_t tx_sequence = 0;
    uint8_t command_log[kCommandLogCodes][5] = {};
    uint8_t out_frames[kMaxOwedFrames][kHermesFrameSize] = {};
    uint32_t pending_steps = 0;  // round steps a setter changed: they go out first
    int round_step = 0;
    bool rx2_frequency_set = false;
    double tx_gain_db = 0.0;
    SdrioLogLimit failed_log;

    std::atomic<bool> rx1_streaming{false};
    std::atomic<bool> rx2_enabled{false};
    std::atomic<bool> tx_stream_on{false};
    std::atomic<bool> mox{false};
    std::atomic<bool> host_stream{false};  // START sent, no STOP yet, radio not lost
    std::atomic<bool> radio_lost{false};
    std::atomic<int> rx_rate{192000};
    std::atomic<uint16_t> ain[6] = {};
    std::atomic<uint8_t> status_bits{0};
    std::atomic<int> data_socket{-1};
    // Set at the first datagram not sent because the socket was gone;
    // cleared at every open, so each loss is logged once.
    std::atomic<bool> gone_logged{false};

    Counters counters;

    // The receive rings (both under rx_mutex, so they move together). A read
    // that waits says how many samples it still needs; the receive thread
    // wakes it once they are there.
    std::mutex rx_mutex;
    std::condition_variable rx_ready;
    HermesRxRing rx_ring[kHermesReceivers];
    int rx_wanted[kHermesReceivers] = {};
    // A read that begins to wait wakes the receive thread from its gathering
    // when that would end well after the read's block is complete; the
    // receive thread gathers until rx_gather_until (the epoch while it does
    // not), about one read's block (rx_block) while no read waits.
    std::condition_variable rx_gather;
    bool rx_hurry = false;
    Clock::time_point rx_gather_until{};
    int rx_block = 0;
    // Whether the reader reads each receiver (all under rx_mutex): read since
    // its stream started, reads of the other receiver since its last read,
    // and whether the reader has left it. A ring fills up unread while the
    // other is read when nothing demodulates that receiver (RX2 on by
    // itself): it is emptied then and not filled until its receiver is read
    // again, and that is no loss. A reader that falls behind on the
    // receivers it reads still has its rings' overflow counted.
    bool read_since_start[kHermesReceivers] = {};
    int reads_without[kHermesReceivers] = {};
    bool rx_left[kHermesReceivers] = {};

    // The transmit ring, its priming and the timing count (under tx_mutex).
    std::mutex tx_mutex;
    HermesTxRing tx_ring;
    // Woken whenever the transmit thread took samples or the ring was
    // emptied, so a write waits for room instead of cutting its block.
    std::condition_variable tx_room;
    bool tx_primed = false;
    int tx_prime_level = kHermesTxSamplesPerFrame;
    QElapsedTimer tx_clock;
    int tx_sample_count = 0;
    SdrioLogLimit underrun_log;
    SdrioLogLimit full_log;  // the writer's

    // The pace of the host stream: frames owed by the received clock, frames
    // sent ahead of it on the computer's clock while it was silent, the time
    // of the last frame from the radio, and the transmit thread's wake-up.
    std::mutex pace_mutex;
    std::condition_variable pace_wake;
    int owed_frames = 0;
    int ahead_frames = 0;
    bool tx_quit = false;
    std::atomic<int64_t> last_rx_ns{0};
    std::atomic<bool> rx_sequence_restart{true};

    // Where discovery looks besides the device arguments' address, and the
    // sockets the link uses (the system's unless a test gave its own).
    const HermesNetwork network;
    const NetBackend &sockets;

    // The local address discovery goes out from, and the device
    // arguments' "addr=" (both written only by open).
    char local_address[kTextSize] = "";
    char subnet_mask[kTextSize] = "";
    std::string direct_address;
    // The settings' antenna lists, which the antenna boxes show: a name the
    // radio does not know selects the antenna at its place (copied by open).
    char rx_antenna_names[sizeof SdrSettings::RxAntennaNames] = "";
    char tx_antenna_names[sizeof SdrSettings::TxAntennaNames] = "";
    // Why the last open failed, for the operator (written only by open).
    std::string open_error;

    // Made by open, ended by close (both on the caller's thread). A socket
    // a detached thread may still use is closed with the last of this.
    Worker *rx_worker = nullptr;
    Worker *tx_worker = nullptr;
    int kept_socket = -1;
};
