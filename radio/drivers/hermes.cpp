#include "radio/drivers/hermes.h"

#include "core/settings.h"
#include "core/worker.h"
#include "radio/drivers/hermes_discovery.h"
#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/hermes_ring.h"
#include "radio/net/net.h"
#include "radio/sdrio_log_limit.h"
#include "radio/sdrio_device.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kPortText = "1024";
constexpr int kTextSize = 32;
constexpr int kCommandLogCodes = 0x30 / 2 + 1;
constexpr int kTimingSamples = 48000;
// The longest a close waits for the driver's two threads to end.
constexpr int kStopWaitMs = 2000;
// The longest an open waits for the frame sender a detached thread may hold.
constexpr int kSenderWaitMs = 100;
constexpr int kTxWriteMarginMs = 100;
constexpr int kRxPollMs = 100;
// The longest the receive thread lets datagrams gather between its passes.
constexpr int kRxGatherMs = 10;
// The received stream is the clock while frames keep coming; after this
// long without one the host stream keeps its pace by the computer's clock.
constexpr auto kClockLapse = std::chrono::milliseconds(20);
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000LL * kHermesTxSamplesPerFrame / kHermesClockRate);
// Frames owed after a stall beyond this many are skipped, not sent in a burst.
constexpr int kMaxOwedFrames = 32;
constexpr int kMaxSequenceGap = 1 << 16;
// A sequence number this far back is a stray or repeated frame; further
// back the radio has started counting again.
constexpr uint32_t kMaxSequenceBack = 1000;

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
    std::atomic<uint64_t> frames_received{0}, frames_lost{0}, rx_dropped[2]{}, frames_sent{0}, tx_underruns{0},
        tx_dropped{0};
    std::atomic<int> start_retries{0};
    void clear()
    {
        frames_received = frames_lost = frames_sent = tx_underruns = tx_dropped = 0;
        rx_dropped[0] = rx_dropped[1] = 0;
        start_retries = 0;
    }
};

// A read of one receiver after this many reads of the other only means
// nothing reads the first.
constexpr int kUnreadAfterReads = 2;

// The test seam's discovery addresses, for every open of the process.
std::mutex discovery_address_mutex;
std::string discovery_addresses;

int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The radio has no such setting: the call is logged and succeeds.
template <typename... Args>
int log_only_setting(const char *line, int channel, Args... args)
{
    if (debug_enabled)
        qDebug(line, channel, args..., 0);
    return 0;
}

std::vector<uint32_t> addresses_of(const std::string &list)
{
    std::vector<uint32_t> out;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        in_addr a{};
        if (inet_pton(AF_INET, list.substr(at, end - at).c_str(), &a) == 1)
            out.push_back(ntohl(a.s_addr));
        at = end + 1;
    }
    return out;
}

// A frequency as the radio's 32 unsigned bits; one that does not fit is
// refused with a line.
bool frequency_fits(const char *direction, int channel, double frequency, uint32_t *hz)
{
    if (hermes_frequency_value(frequency, hz))
        return true;
    qDebug("Setting %s frequency channel=%d: %.0f Hz is beyond the radio's 32-bit frequency", direction, channel,
           frequency);
    return false;
}

class RxLog {
public:
    void oversize(int n)
    {
        if (oversize_.allow())
            qDebug("Hermes dropped an oversize datagram of %d bytes (%d more held back)", n,
                   oversize_.take_held_back());
    }
    void not_taken(int n)
    {
        if (not_taken_.allow())
            qDebug("Hermes ignored a %d-byte datagram that is not a data frame (%d more held back)", n,
                   not_taken_.take_held_back());
    }
    void stranger(const sockaddr_in &from)
    {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        if (stranger_.allow())
            qDebug("Hermes ignored a datagram from %s:%d, which is not the radio", text, ntohs(from.sin_port));
    }
    void backwards()
    {
        if (backwards_.allow()) {
            qDebug("Rx Sequence error");
            if (const int held = backwards_.take_held_back())
                qDebug("Hermes: %d more sequence errors held back", held);
        }
    }
    void lost(uint32_t frames, uint64_t since_start)
    {
        if (lost_.allow())
            qDebug("Hermes lost %u frames from the radio (%llu frames, %llu samples per receiver since START)",
                   frames, static_cast<unsigned long long>(since_start),
                   static_cast<unsigned long long>(since_start * kHermesRxSamplesPerFrame));
    }
    void dropped(int receiver, int n, uint64_t since_start)
    {
        if (dropped_.allow())
            qDebug("Hermes receive ring %d full: %d samples dropped (%llu since START)", receiver + 1, n,
                   static_cast<unsigned long long>(since_start));
    }

private:
    SdrioLogLimit oversize_, not_taken_, stranger_, backwards_, lost_, dropped_;
};

struct RxClock {
    bool have_last = false;
    uint32_t last_sequence = 0;
    int ticks = 0;  // of the radio's 48 kHz clock not yet owed as a frame
    bool recount = true;  // the radio counts from a new start
};

// One batch of datagrams read at once, and the samples it carries.
struct RxBatch {
    static constexpr int kDatagrams = 64;
    uint8_t frames[kDatagrams][kHermesFrameSize];
    NetDatagram datagrams[kDatagrams];
    sdrio_sample rx1[kDatagrams * kHermesRxSamplesPerFrame];
    sdrio_sample rx2[kDatagrams * kHermesRxSamplesPerFrame];

    RxBatch()
    {
        for (int k = 0; k < kDatagrams; ++k)
            datagrams[k] = {frames[k], kHermesFrameSize, 0, {}};
    }
};

// What the supervision of a silent radio counts: since when it waits and
// how often it sent START again.
struct Supervision {
    int64_t since_ns = 0;
    int retries = 0;
    void restart() { since_ns = now_ns(); retries = 0; }
};

}  // namespace

// Everything one open of the radio made: the radio record, the frame
// sender's control image and round, the rings, the pace of the host stream,
// the counters, the data socket and the two worker threads. The threads'
// bodies share it with the device, so a body a close had to detach still
// finds it whole until it ends.
struct HermesLink : std::enable_shared_from_this<HermesLink> {
    HermesLink() = default;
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
    uint64_t frames_lost(int channel);
    void get_statistics(hermes_statistics *out);

    void wake_readers();
    void clear_rx_rings();
    void forget_reads(int receiver);
    void note_read(int channel);
    bool ring_is_read(int receiver, int n);
    void clear_tx_ring();
    sockaddr_in radio_port_address();
    void log_command(const uint8_t *c);
    int take_tx_samples(sdrio_sample *samples);
    bool socket_gone(int socket, const char *what);
    int send_frame(int socket, uint8_t command, uint32_t value, bool with_samples);
    void send_stream_frame();
    int publish(hermes_round_step step);
    void mark(hermes_round_step step);
    int send_start_stop(bool start);
    uint32_t check_sequence(uint32_t sequence, RxClock &clock, RxLog &log);
    void advance_clock(uint32_t frames, RxClock &clock);
    void push_samples(const sdrio_sample *rx1, const sdrio_sample *rx2, int n, RxLog &log);
    void take_batch(RxBatch &batch, int count, RxClock &clock, RxLog &log);
    std::chrono::microseconds gather_time();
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
    int open_failed();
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
    uint8_t out_frame[kHermesFrameSize] = {};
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
    // A read that begins to wait wakes the receive thread from its gathering.
    std::condition_variable rx_gather;
    bool rx_hurry = false;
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

    // The local address discovery goes out from, and the device
    // arguments' "addr=" (both written only by open).
    char local_address[kTextSize] = "";
    char subnet_mask[kTextSize] = "";
    std::string direct_address;

    // Made by open, ended by close (both on the caller's thread). A socket
    // a detached thread may still use is closed with the last of this.
    Worker *rx_worker = nullptr;
    Worker *tx_worker = nullptr;
    int kept_socket = -1;
};


void HermesLink::wake_readers()
{
    std::lock_guard lock(rx_mutex);
    rx_ready.notify_all();
}

void HermesLink::clear_rx_rings()
{
    std::lock_guard lock(rx_mutex);
    for (HermesRxRing &ring : rx_ring)
        ring.clear();
}

// A receiver's stream starts: nothing is known yet of its reading.
void HermesLink::forget_reads(int receiver)
{
    std::lock_guard lock(rx_mutex);
    read_since_start[receiver] = rx_left[receiver] = false;
    reads_without[receiver] = 0;
}

// A read of `channel`, under rx_mutex.
void HermesLink::note_read(int channel)
{
    read_since_start[channel] = true;
    reads_without[channel] = 0;
    rx_left[channel] = false;
    reads_without[1 - channel] = std::min(reads_without[1 - channel] + 1, kUnreadAfterReads);
}

// True, under rx_mutex, while `receiver`'s ring is to be filled with n more
// samples: not once the reader has left it.
bool HermesLink::ring_is_read(int receiver, int n)
{
    if (rx_left[receiver])
        return false;
    const bool unread = reads_without[receiver] >= kUnreadAfterReads ||
                        (!read_since_start[receiver] && read_since_start[1 - receiver]);
    if (rx_ring[receiver].count() + n <= HermesRxRing::kCapacity || !unread)
        return true;
    rx_left[receiver] = true;
    rx_ring[receiver].clear();
    if (debug_enabled)
        qDebug("Hermes: receiver %d is not read; its samples are not kept until it is", receiver + 1);
    return false;
}

void HermesLink::clear_tx_ring()
{
    std::lock_guard lock(tx_mutex);
    tx_ring.clear();
    tx_primed = false;
    tx_room.notify_all();
}

sockaddr_in HermesLink::radio_port_address()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kHermesPort);
    to.sin_addr = radio.ip;
    return to;
}

// ---- frame sending ------------------------------------------------------

void HermesLink::log_command(const uint8_t *c)
{
    uint8_t *last = command_log[std::min((c[0] & 0xFE) / 2, kCommandLogCodes - 1)];
    if (std::memcmp(last, c, 5) == 0)
        return;
    qDebug("%s", hermes_command_name(c[0]));
    qDebug("C0: %02x C1: %02x C2: %02x C3: %02x C4: %02x", c[0], c[1], c[2], c[3], c[4]);
    std::memcpy(last, c, 5);
}

// Takes the samples of one keyed frame from the transmit ring. After keying
// or an underrun the ring first fills to one written block, so the frames
// that follow find their samples; a frame short of samples is an underrun.
int HermesLink::take_tx_samples(sdrio_sample *samples)
{
    std::lock_guard lock(tx_mutex);
    if (!tx_primed) {
        if (tx_ring.count() < tx_prime_level)
            return 0;
        tx_primed = true;
    }
    const int count = tx_ring.pop(samples, kHermesTxSamplesPerFrame);
    tx_room.notify_all();
    if (count < kHermesTxSamplesPerFrame) {
        const uint64_t underruns = ++counters.tx_underruns;
        tx_primed = false;
        if (underrun_log.allow())
            qDebug("Hermes transmit underrun: a frame found %d of %d samples (%llu underruns, %d more held back)",
                   count, kHermesTxSamplesPerFrame, static_cast<unsigned long long>(underruns),
                   underrun_log.take_held_back());
    }
    tx_sample_count += count;
    if (tx_sample_count >= kTimingSamples) {
        qDebug("Elapsed (%d samples) %lu msec", tx_sample_count, static_cast<unsigned long>(tx_clock.elapsed()));
        tx_clock.restart();
        tx_sample_count -= kTimingSamples;
    }
    return count;
}

// A socket the driver closed, or one to a radio that was lost (it stopped
// streaming and did not answer START again), takes no datagram: the send
// would only fail (a closed descriptor, or the radio's port refusing).
// The first datagram held back is logged.
bool HermesLink::socket_gone(int socket, const char *what)
{
    if (socket >= 0 && !radio_lost)
        return false;
    if (!gone_logged.exchange(true))
        qDebug("Hermes: %s not sent: %s; nothing more is sent to it until the next open", what,
               socket < 0 ? "the radio is closed" : "the radio was lost");
    return true;
}

// Builds one frame and sends it; the caller holds send_mutex.
int HermesLink::send_frame(int socket, uint8_t command, uint32_t value, bool with_samples)
{
    if (socket_gone(socket, hermes_command_name(command)))
        return -1;
    sdrio_sample samples[kHermesTxSamplesPerFrame];
    const int count = with_samples && tx_stream_on && control.mox ? take_tx_samples(samples) : 0;
    hermes_build_frame(out_frame, tx_sequence++, control, command, value, samples, count);
    const sockaddr_in to = radio_port_address();
    const bool sent = net_sendto(socket, out_frame, kHermesFrameSize, &to) > 0;
    const int error = errno;
    log_command(out_frame + 11);
    log_command(out_frame + 523);
    if (!sent) {
        // The stream sends hundreds of frames a second: a radio that refuses
        // them gets a line a second, not one each.
        if (debug_enabled && failed_log.allow())
            qDebug("send_cntrl_cmd failed errno=%d (%d more failed sends held back)", error,
                   failed_log.take_held_back());
        return -1;
    }
    return 0;
}

// One frame of the host stream: a register a setter changed, else the next
// step of the round.
void HermesLink::send_stream_frame()
{
    std::lock_guard lock(send_mutex);
    int step;
    if (pending_steps != 0) {
        step = __builtin_ctz(pending_steps);
        pending_steps &= pending_steps - 1;
    } else {
        step = round_step;
        round_step = (round_step + 1) % kHermesRoundSteps;
    }
    const hermes_command command = hermes_round_command(step, control);
    send_frame(data_socket.load(), command.code, command.value, true);
    ++counters.frames_sent;
}

// A setter's register: while the host stream runs it goes out in the next
// frame (and in every round after); before START it is sent on its own.
int HermesLink::publish(hermes_round_step step)
{
    std::lock_guard lock(send_mutex);
    if (host_stream) {
        pending_steps |= 1u << step;
        return 0;
    }
    const hermes_command command = hermes_round_command(step, control);
    return send_frame(data_socket.load(), command.code, command.value, false);
}

// A register that changed along with another: it rides in the host stream
// (before START the next round carries it).
void HermesLink::mark(hermes_round_step step)
{
    std::lock_guard lock(send_mutex);
    if (host_stream)
        pending_steps |= 1u << step;
}

int HermesLink::send_start_stop(bool start)
{
    if (socket_gone(data_socket.load(), start ? "START" : "STOP"))
        return -1;
    uint8_t datagram[kHermesStartStopSize];
    hermes_build_start_stop(datagram, start);
    const sockaddr_in to = radio_port_address();
    return net_sendto(data_socket.load(), datagram, sizeof datagram, &to) < 0 ? -1 : 0;
}

// ---- receive thread -----------------------------------------------------



// Counts lost frames and returns how many frames of the radio's time this
// one stands for (itself and the frames lost before it).
uint32_t HermesLink::check_sequence(uint32_t sequence, RxClock &clock, RxLog &log)
{
    if (rx_sequence_restart.exchange(false))
        clock.have_last = false;
    clock.recount = clock.recount || !clock.have_last;
    uint32_t frames = 1;
    if (clock.have_last) {
        const uint32_t step = sequence - clock.last_sequence;
        if (sequence <= clock.last_sequence) {
            log.backwards();
            if (clock.last_sequence - sequence <= kMaxSequenceBack)
                return frames;  // the count goes on from the newest frame
            clock.recount = true;
        } else if (step > 1 && step <= kMaxSequenceGap) {
            counters.frames_lost += step - 1;
            log.lost(step - 1, counters.frames_lost.load());
            frames = step;
        }
    }
    clock.have_last = true;
    clock.last_sequence = sequence;
    return frames;
}

// The received samples are the radio's clock: every 126 of its 48 kHz ticks
// the host owes it one frame. Frames already sent ahead of the clock while
// it was silent pay for the time it now reports (a receive thread held up
// reads the queued frames late; a lost frame counts in the sequence gap), so
// that time never gets a second frame. A new count of the radio's owes it
// nothing of before.
void HermesLink::advance_clock(uint32_t frames, RxClock &clock)
{
    const int ticks_per_frame = kHermesRxSamplesPerFrame * kHermesClockRate / rx_rate.load();
    clock.ticks += int(frames) * std::max(1, ticks_per_frame);
    last_rx_ns = now_ns();
    const bool recount = std::exchange(clock.recount, false);
    if (clock.ticks < kHermesTxSamplesPerFrame && !recount)
        return;
    const int due = clock.ticks / kHermesTxSamplesPerFrame;
    clock.ticks %= kHermesTxSamplesPerFrame;
    bool wake;
    {
        std::lock_guard lock(pace_mutex);
        if (recount)
            ahead_frames = 0;
        const int paid = std::min(due, ahead_frames);
        ahead_frames -= paid;
        wake = owed_frames == 0 && due > paid;
        owed_frames = std::min(owed_frames + due - paid, kMaxOwedFrames);
    }
    if (wake)
        pace_wake.notify_one();
}

void HermesLink::push_samples(const sdrio_sample *rx1, const sdrio_sample *rx2, int n, RxLog &log)
{
    // Nothing reads the rings while transmitting, receiver 2 only while it
    // is enabled, and neither once the reader has left it: samples then are
    // not kept.
    const bool keep[kHermesReceivers] = {rx1_streaming && !mox, rx2_enabled && !mox};
    const sdrio_sample *from[kHermesReceivers] = {rx1, rx2};
    std::lock_guard lock(rx_mutex);
    bool ready = false;
    for (int k = 0; k < kHermesReceivers; ++k) {
        if (!keep[k] || !ring_is_read(k, n))
            continue;
        const int taken = rx_ring[k].push(from[k], n);
        if (taken < n) {
            counters.rx_dropped[k] += uint64_t(n - taken);
            log.dropped(k, n - taken, counters.rx_dropped[k].load());
        }
        ready = ready || (rx_wanted[k] > 0 && rx_ring[k].count() >= rx_wanted[k]);
    }
    if (ready)
        rx_ready.notify_all();
}

// Parses the batch's datagrams in one pass, then hands on their samples and
// the radio's time they stand for at once.
void HermesLink::take_batch(RxBatch &batch, int count, RxClock &clock, RxLog &log)
{
    hermes_status status{};
    for (int k = 0; k < 6; ++k)
        status.ain[k] = ain[k].load(std::memory_order_relaxed);
    uint32_t frames = 0;
    int samples = 0;
    int taken = 0;
    for (int d = 0; d < count; ++d) {
        const NetDatagram &datagram = batch.datagrams[d];
        const uint8_t *frame = batch.frames[d];
        if (datagram.length > kHermesFrameSize) {
            log.oversize(datagram.length);  // cut by the buffer: never parse a partial frame
            continue;
        }
        if (datagram.from.sin_addr.s_addr != radio.ip.s_addr || ntohs(datagram.from.sin_port) != kHermesPort) {
            log.stranger(datagram.from);
            continue;
        }
        if (!hermes_frame_taken(frame, datagram.length)) {
            log.not_taken(datagram.length);
            continue;
        }
        const uint32_t stands_for = check_sequence(hermes_frame_sequence(frame), clock, log);
        ++taken;
        hermes_decode_status(frame, status);
        if (hermes_frame_endpoint(frame) != 6)
            continue;
        frames += stands_for;
        samples += hermes_decode_rx_samples(frame, batch.rx1 + samples, batch.rx2 + samples);
    }
    if (taken == 0)
        return;
    counters.frames_received += uint64_t(taken);
    for (int k = 0; k < 6; ++k)
        ain[k].store(status.ain[k], std::memory_order_relaxed);
    status_bits.store(status.bits, std::memory_order_relaxed);
    if (frames > 0)
        advance_clock(frames, clock);
    if (samples > 0)
        push_samples(batch.rx1, batch.rx2, samples, log);
}

// How long, under rx_mutex, the receive thread lets datagrams gather in the
// socket before it takes them: not at all while keyed (each frame clocks
// the host stream), else until a waiting read's block should be complete,
// and at most kRxGatherMs. A read that begins to wait cuts it short.
std::chrono::microseconds HermesLink::gather_time()
{
    if (mox)
        return {};
    int64_t us = int64_t(kRxGatherMs) * 1000;
    for (int k = 0; k < kHermesReceivers; ++k) {
        if (rx_wanted[k] > 0) {
            const int missing = std::max(0, rx_wanted[k] - rx_ring[k].count());
            us = std::min<int64_t>(us, int64_t(missing) * 1'000'000 / std::max(1, rx_rate.load()));
        }
    }
    return std::chrono::microseconds(us);
}

void HermesLink::rx_body(Worker *self)
{
    const int socket = data_socket.load();
    pthread_setname_np(pthread_self(), "hermes_rx");
    self->body_begin("Hermes RxThread running...");
    RxLog log;
    RxClock clock;
    const auto batch = std::make_unique<RxBatch>();
    bool gathered = false;
    while (self->body_keep_running()) {
        // Waits for a datagram, unless they were let gather, then takes what
        // is queued in one call.
        if (!std::exchange(gathered, false) && net_wait_readable(socket, kRxPollMs) <= 0)
            continue;
        const int count = net_read_batch(socket, batch->datagrams, RxBatch::kDatagrams);
        if (count <= 0)
            continue;
        take_batch(*batch, count, clock, log);
        if (count == RxBatch::kDatagrams)
            continue;  // more are queued
        // The stream's next datagrams gather in the socket meanwhile, so one
        // wake-up takes many of them.
        std::unique_lock lock(rx_mutex);
        const std::chrono::microseconds wait = gather_time();
        if (wait.count() > 0 && !rx_hurry)
            rx_gather.wait_for(lock, wait, [this] { return rx_hurry; });
        rx_hurry = false;
        gathered = true;
    }
    self->body_end();
}

// ---- transmit thread: the host stream -----------------------------------


// Sends START again while the radio is silent; gives up after a few tries.
void HermesLink::supervise(Supervision &s)
{
    const int64_t now = now_ns();
    const int64_t heard = std::max(last_rx_ns.load(), s.since_ns);
    if (s.retries > 0 && last_rx_ns.load() > s.since_ns) {
        qDebug("Hermes: the radio at %s streams again after %d START retries", radio.address, s.retries);
        s.retries = 0;
    }
    if (now - heard < int64_t(kHermesSilenceMs) * 1000000)
        return;
    if (s.retries >= kHermesStartRetries) {
        qDebug("Hermes: no frames from the radio at %s after %d START retries: radio lost", radio.address,
               s.retries);
        radio_lost = true;
        host_stream = false;
        wake_readers();
        return;
    }
    ++s.retries;
    ++counters.start_retries;
    qDebug("Hermes: no frames from the radio at %s for %d ms; sending START again (%d of %d)", radio.address,
           kHermesSilenceMs, s.retries, kHermesStartRetries);
    rx_sequence_restart = true;
    send_start_stop(true);
    s.since_ns = now;
}

void HermesLink::tx_body(Worker *self)
{
    pthread_setname_np(pthread_self(), "hermes_tx");
    self->body_begin("Hermes TxThread running...");
    Supervision supervisor;
    bool streaming = false;
    bool own_clock = false;
    Clock::time_point anchor;
    int64_t own_sent = 0;
    while (self->body_keep_running()) {
        int frames = 0;
        {
            std::unique_lock lock(pace_mutex);
            if (!host_stream) {
                pace_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return tx_quit || host_stream; });
                streaming = false;
                continue;
            }
            const auto next = own_clock ? anchor + (own_sent + 1) * kFramePeriod : Clock::now() + kClockLapse;
            pace_wake.wait_until(lock, next, [this] { return tx_quit || owed_frames > 0 || !host_stream; });
            if (tx_quit || !host_stream)
                continue;
            const Clock::time_point now = Clock::now();
            if (!streaming) {
                streaming = true;
                own_clock = false;
                supervisor.restart();
                owed_frames = ahead_frames = 0;
                frames = 1;  // the stream starts with START
            } else if (now_ns() - last_rx_ns.load() < std::chrono::nanoseconds(kClockLapse).count()) {
                own_clock = false;
                frames = owed_frames;
            } else {
                // The radio's clock is silent: keep the stream going on ours,
                // so the radio's watchdog never fires while we wait for it.
                if (!own_clock) {
                    own_clock = true;
                    anchor = now;
                    own_sent = 0;
                }
                const int64_t due = (now - anchor) / kFramePeriod;
                frames = int(std::min<int64_t>(due - own_sent, kMaxOwedFrames));
                own_sent = due;
                ahead_frames += frames;
            }
            owed_frames = 0;
        }
        for (int k = 0; k < frames; ++k)
            send_stream_frame();
        supervise(supervisor);
    }
    self->body_end();
}

void HermesLink::wake_tx_thread()
{
    { std::lock_guard lock(pace_mutex); }
    pace_wake.notify_all();
}

// Asks both threads to end at once and gives them one shared bound. A thread
// that has not ended by then is logged and detached: it is freed once it
// ends, and as it may still use the socket, the caller must leave that open.
bool HermesLink::end_workers()
{
    for (Worker *worker : {rx_worker, tx_worker})
        if (worker)
            worker->request_stop();
    const QDeadlineTimer deadline(kStopWaitMs);
    bool ended = true;
    for (Worker **slot : {&rx_worker, &tx_worker}) {
        Worker *worker = std::exchange(*slot, nullptr);
        if (worker == nullptr)
            continue;
        if (worker->wait_for_thread(static_cast<unsigned long>(std::max<qint64>(deadline.remainingTime(), 0)))) {
            delete worker;
            continue;
        }
        qDebug("Hermes worker kind %d did not end within %d ms; it is detached and its socket stays open",
               worker->kind, kStopWaitMs);
        worker_retire(worker);
        ended = false;
    }
    return ended;
}

// False, with nothing reset, while a detached thread of the last open still
// holds the frame sender inside a send that has not returned.
// The body runs with its own share of this link.
Worker *HermesLink::start_worker(int kind, void (HermesLink::*body)(Worker *))
{
    auto worker = new Worker(kind, [link = shared_from_this(), body](Worker *self) { ((*link).*body)(self); });
    worker->start();
    return worker;
}

// Only the last body a close detached still held this link.
HermesLink::~HermesLink()
{
    if (kept_socket >= 0)
        net_close(kept_socket);
}

bool HermesLink::reset_for_open()
{
    std::unique_lock lock(send_mutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(kSenderWaitMs))) {
        qDebug("Hermes: a thread of the last open is still inside a send; the radio cannot open until it ends");
        return false;
    }
    radio = HermesRadio{};
    clear_rx_rings();
    for (int k = 0; k < kHermesReceivers; ++k)
        forget_reads(k);
    clear_tx_ring();
    rx1_streaming = rx2_enabled = tx_stream_on = mox = host_stream = radio_lost = gone_logged = false;
    rx_rate = hermes_rate_of_code(hermes_control_at_open().rate_code);
    for (auto &value : ain)
        value = 0;
    status_bits = 0;
    counters.clear();
    {
        std::lock_guard lock(pace_mutex);
        owed_frames = ahead_frames = 0;
        tx_quit = false;
    }
    control = hermes_control_at_open();
    tx_sequence = 0;
    pending_steps = 0;
    round_step = 0;
    rx2_frequency_set = false;
    tx_gain_db = 0.0;
    return true;
}


// A radio given by address ("type=hermes,addr=192.168.1.20") is asked
// directly instead of by broadcast; one on loopback (the simulated radio) is
// reached from the loopback address. Returns false for an address that is
// not a dotted IPv4 address.
bool HermesLink::take_direct_address(const char *args)
{
    std::string address;
    const std::string text = args ? args : "";
    const size_t at = text.find("addr=");
    if (at != std::string::npos && (at == 0 || text[at - 1] == ',' || text[at - 1] == ' '))
        address = text.substr(at + 5, text.find_first_of(", ", at + 5) - (at + 5));
    in_addr parsed{};
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        qDebug("Hermes: device address \"%s\" is not an IPv4 address", address.c_str());
        return false;
    }
    direct_address = address;
    if (!address.empty() && (ntohl(parsed.s_addr) >> 24) == 127)
        std::snprintf(local_address, sizeof local_address, "127.0.0.1");
    return true;
}

HermesDiscoveryPlan HermesLink::discovery_plan()
{
    HermesDiscoveryPlan plan;
    plan.rounds = kHermesDiscoveryRounds;
    plan.wait_ms = kHermesDiscoveryWaitMs;
    std::lock_guard lock(discovery_address_mutex);
    plan.preferred = direct_address;
    if (!discovery_addresses.empty()) {
        plan.targets = addresses_of(discovery_addresses);
    } else if (!direct_address.empty()) {
        plan.targets = addresses_of(direct_address);
        plan.direct = true;
    } else {
        plan.targets = hermes_discovery_targets(local_address, subnet_mask);
    }
    return plan;
}

void HermesLink::take_radio(const HermesFound &found)
{
    radio.ip = found.from.sin_addr;
    std::snprintf(radio.address, sizeof radio.address, "%s", found.address);
    std::memcpy(radio.mac, found.reply.mac, sizeof radio.mac);
    radio.board_type = found.reply.board_type;
    radio.code_version = found.reply.code_version;
    radio.receivers = kHermesReceivers;
    std::lock_guard lock(send_mutex);
    control.board_type = radio.board_type;
}

int HermesLink::open_failed()
{
    qDebug("Hermes Open status=%d", -1);
    net_cleanup();
    return -1;
}

void HermesLink::log_statistics()
{
    hermes_statistics s{};
    get_statistics(&s);
    qDebug("Hermes stream: %llu frames received, %llu lost (%llu samples per receiver), %llu + %llu receive "
           "samples dropped, %llu frames sent, %llu transmit underruns, %d START retries",
           static_cast<unsigned long long>(s.frames_received), static_cast<unsigned long long>(s.frames_lost),
           static_cast<unsigned long long>(s.samples_lost), static_cast<unsigned long long>(s.rx_dropped[0]),
           static_cast<unsigned long long>(s.rx_dropped[1]), static_cast<unsigned long long>(s.frames_sent),
           static_cast<unsigned long long>(s.tx_underruns), s.start_retries);
}


// The drive level follows the stored gain while keyed with the stream on.
void HermesLink::update_drive_level()
{
    control.drive_level = tx_stream_on && control.mox ? hermes_drive_level(tx_gain_db) : 0;
}


void hermes_set_discovery_address(const char *addresses)
{
    std::lock_guard lock(discovery_address_mutex);
    discovery_addresses = addresses ? addresses : "";
}

int HermesLink::open(int channel, const char *args)
{
    {
        std::lock_guard lock(tx_mutex);
        tx_clock.start();
    }
    if (channel != 0)
        return 0;
    if (data_socket.load() != -1 || rx_worker || tx_worker) {
        qDebug("Hermes: closing the radio that is still open before opening again");
        close(0);
    }
    if (!reset_for_open()) {
        qDebug("Hermes Open status=%d", -1);
        return -1;
    }

    net_startup();
    if (net_get_local_address(local_address, subnet_mask) != 0)
        std::snprintf(local_address, sizeof local_address, "localhost");
    if (!take_direct_address(args)) {
        sdrio_set_open_error(std::string("The radio address in DeviceArgs (\"") + (args ? args : "") +
                             "\") is not an IPv4 address");
        return open_failed();
    }

    if (debug_enabled)
        qDebug("Enabling Discovery Announcment Service");
    NetSocket discovery(net_init_client(local_address, kPortText, "udp"));
    if (!discovery.valid()) {
        sdrio_set_open_error(std::string("No UDP socket on ") + local_address + " for finding the Hermes radio");
        return open_failed();
    }
    if (debug_enabled)
        qDebug("Starting discovery Service (host:%s:%s port:%s prot:%s)", local_address, subnet_mask, kPortText,
               "udp");
    if (net_set_option(discovery.get(), SOL_SOCKET, SO_REUSEADDR, 1) != 0)
        qDebug("Could not set socket REUSE option, status=%d", -1);
    if (net_set_option(discovery.get(), IPPROTO_IP, IP_MULTICAST_LOOP, 0) != 0)
        qDebug("Could not disable socket loopback, status=%d", -1);
    if (net_set_option(discovery.get(), SOL_SOCKET, SO_BROADCAST, 1) != 0)
        qDebug("Could not set socket broadcast option, status=%d", -1);
    HermesFound found{};
    const HermesDiscoveryPlan plan = discovery_plan();
    std::string busy;
    const bool answered = hermes_discover(discovery.get(), plan, &found, &busy);
    if (debug_enabled)
        qDebug("Disabling discovery Service");
    net_close(discovery.release());
    if (!answered) {
        sdrio_set_open_error(busy.empty() ? "No Hermes radio answered at " + hermes_targets_text(plan) +
                                                ": is it switched on and cabled? (addr= in DeviceArgs names it)"
                                          : "The radio at " + busy + " is in use by another program");
        return open_failed();
    }
    take_radio(found);

    const int socket = net_init_server(radio.address, kPortText, "udp");
    if (socket < 0) {
        sdrio_set_open_error(std::string("No data socket to the Hermes radio at ") + radio.address);
        return open_failed();
    }
    data_socket = socket;
    if (debug_enabled)
        qDebug("Hermes transmit service (host:%s port:%s prot:%s)", radio.address, kPortText, "udp");

    rx_worker = start_worker(WORKER_HERMES_RX, &HermesLink::rx_body);
    tx_worker = start_worker(WORKER_HERMES_TX, &HermesLink::tx_body);

    if (debug_enabled)
        qDebug("Hermes Open status=%d", 0);
    return 0;
}

int HermesLink::close(int channel)
{
    if (channel != 0)
        return 0;
    host_stream = false;
    {
        std::lock_guard lock(pace_mutex);
        tx_quit = true;
    }
    pace_wake.notify_all();
    // Shut the socket down first: a waiting receive returns and the threads
    // see their stop; the descriptor is closed only once they have ended.
    const int socket = data_socket.load();
    net_shutdown(socket);
    // A detached thread keeps a socket that is never closed under it; the
    // next open makes a new one.
    const bool ended = end_workers();
    data_socket = -1;
    if (ended)
        net_close(socket);
    else
        kept_socket = socket;
    rx1_streaming = rx2_enabled = false;
    wake_readers();
    net_cleanup();
    if (debug_enabled)
        qDebug("Hermes Close status=%d", 0);
    return 0;
}

int HermesLink::read(int channel, sdrio_sample *buffer, int count)
{
    if (channel != 0 && channel != 1)
        return SDRIO_ERROR;
    const std::atomic<bool> &flag = channel == 0 ? rx1_streaming : rx2_enabled;
    HermesRxRing &ring = rx_ring[channel];
    int delivered = 0;
    QElapsedTimer since_sample;
    since_sample.start();
    {
        std::unique_lock lock(rx_mutex);
        note_read(channel);
        // Keyed, the driver keeps no receive samples: a read waiting then
        // ends at once instead of holding the SDR thread from transmitting.
        while (flag && !radio_lost && !mox && delivered < count) {
            const int moved = ring.pop(buffer + delivered, count - delivered);
            if (moved > 0) {
                delivered += moved;
                since_sample.restart();
                continue;
            }
            const qint64 left = kHermesReadTimeoutMs - since_sample.elapsed();
            if (left <= 0) {
                qDebug("Hermes read channel=%d: no samples from the radio for %d ms", channel,
                       kHermesReadTimeoutMs);
                break;
            }
            rx_wanted[channel] = count - delivered;
            rx_hurry = true;
            rx_gather.notify_one();
            rx_ready.wait_for(lock, std::chrono::milliseconds(left));
            rx_wanted[channel] = 0;
        }
    }
    const int status = delivered >= count ? SDRIO_OK : SDRIO_ERROR;
    // A short block is an error: its tail is cleared, never stale samples.
    if (count > delivered)
        std::memset(static_cast<void *>(buffer + delivered), 0, sizeof(sdrio_sample) * size_t(count - delivered));
    if (debug_trace)
        qDebug("Hermes read channel=%d status=%d actual=%d", channel, status, delivered);
    return status;
}

int HermesLink::write(int channel, sdrio_sample *buffer, int count)
{
    if (!tx_stream_on)
        return 0;
    // Like a device's own write, a block waits for room while the radio's
    // clock takes the samples before it, for at most its own time on the
    // air and a margin; only what still finds no room then is dropped.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(int64_t(count) * 1000 / kHermesClockRate + kTxWriteMarginMs);
    int queued = 0;
    bool keyed = false;
    {
        std::unique_lock lock(tx_mutex);
        // Unkeyed, the radio takes no samples, and a block kept then (one the
        // unkey caught waiting for room) would open the next keying with the
        // end of this one. The unkey clears `mox`, then the ring under this
        // lock, so a block is either queued before that clear or not at all.
        keyed = mox;
        if (keyed) {
            tx_prime_level = std::clamp(count, kHermesTxSamplesPerFrame, HermesTxRing::kCapacity / 2);
            queued = tx_ring.push(buffer, count);
        }
        while (keyed && queued < count && tx_stream_on && host_stream &&
               tx_room.wait_until(lock, deadline) == std::cv_status::no_timeout) {
            keyed = mox;
            if (keyed)
                queued += tx_ring.push(buffer + queued, count - queued);
        }
    }
    if (keyed && queued < count) {
        const uint64_t dropped = counters.tx_dropped += uint64_t(count - queued);
        if (full_log.allow())
            qDebug("Hermes transmit ring full: %d samples dropped (%llu in all)", count - queued,
                   static_cast<unsigned long long>(dropped));
    }
    if (debug_trace)
        qDebug("Hermes write channel=%d status=%d actual=%d", channel, 0, queued);
    return 0;
}

int HermesLink::set_rx_sample_rate(int channel, double rate)
{
    int status;
    {
        std::lock_guard lock(send_mutex);
        control.rate_code = hermes_rate_code(rate);
        rx_rate = hermes_rate_of_code(control.rate_code);
        status = publish(HERMES_STEP_CONFIG);
    }
    if (debug_enabled)
        qDebug("Setting Rx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0, status);
    return status;
}

int HermesLink::set_rx_frequency(int channel, double frequency)
{
    // Channels beyond the radio's receiver commands would land on another
    // command code; they are refused.
    if (channel < 0 || channel > kHermesMaxRxFrequencyChannel) {
        qDebug("Setting Rx frequency channel=%d: the radio has no such receiver", channel);
        return SDRIO_ERROR;
    }
    uint32_t hz = 0;
    if (!frequency_fits("Rx", channel, frequency, &hz))
        return SDRIO_ERROR;
    int status;
    {
        std::lock_guard lock(send_mutex);
        if (channel < kHermesReceivers) {
            control.rx_hz[channel] = hz;
            rx2_frequency_set = rx2_frequency_set || channel == 1;
            if (channel == 0 && !rx2_frequency_set)
                control.rx_hz[1] = hz;
            status = publish(channel == 0 ? HERMES_STEP_RX1_FREQUENCY : HERMES_STEP_RX2_FREQUENCY);
            if (channel == 0)
                mark(HERMES_STEP_DRIVE);  // the filters follow the frequency
        } else {
            status = send_frame(data_socket.load(), uint8_t(HERMES_VFO_FREQ_RX1 + 2 * channel), hz, false);
        }
    }
    if (debug_enabled)
        qDebug("Setting Rx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int HermesLink::set_rx_gain(int channel, double gain)
{
    int status = SDRIO_ERROR;
    if (channel == 0 || channel == 1) {
        std::lock_guard lock(send_mutex);
        // Receiver 1's ADC has the Alex attenuator; receiver 2's has only the
        // step attenuator of its ADC.
        // The preamp and attenuator bits of SET_CONFIG ride in every frame.
        control.frontend[channel] = hermes_frontend_for_gain(gain, channel == 0);
        status = publish(HERMES_STEP_PREAMP);
        if (channel == 1)
            mark(HERMES_STEP_STEP_ATTENUATOR);
    }
    if (debug_enabled)
        qDebug("Setting Rx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int HermesLink::set_rx_agc(int channel, int agc)
{
    return log_only_setting("Setting Rx AGC channel=%d to %d, status=%d", channel, agc);
}

int HermesLink::set_rx_antenna(int channel, const char *antenna)
{
    const int index = hermes_antenna_index(antenna);
    int status = SDRIO_ERROR;
    if (index < 0) {
        qDebug("Hermes has no antenna named \"%s\" (ANT1, ANT2, ANT3, EXT1, EXT2, XVTR); the antenna stays",
               antenna ? antenna : "");
    } else if (channel == 0) {
        std::lock_guard lock(send_mutex);
        control.rx_antenna = index;
        status = publish(HERMES_STEP_CONFIG);
    } else {
        status = 0;  // the antenna switch serves receiver 1's ADC
    }
    if (debug_enabled)
        qDebug("Setting Rx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "", status);
    return status;
}

int HermesLink::set_rx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Rx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int HermesLink::set_tx_antenna(int channel, const char *antenna)
{
    const int index = hermes_antenna_index(antenna);
    int status = SDRIO_ERROR;
    if (index < 0 || !hermes_antenna_at(index).transmit) {
        qDebug("Hermes cannot transmit on an antenna named \"%s\" (ANT1, ANT2, ANT3); the antenna stays",
               antenna ? antenna : "");
    } else {
        std::lock_guard lock(send_mutex);
        control.tx_antenna = index;
        status = publish(HERMES_STEP_CONFIG);
    }
    if (debug_enabled)
        qDebug("Setting Tx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "", status);
    return status;
}

int HermesLink::set_tx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Tx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int HermesLink::set_tx_sample_rate(int channel, double rate)
{
    return log_only_setting("Setting Tx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0);
}

int HermesLink::set_tx_frequency(int channel, double frequency)
{
    uint32_t hz = 0;
    if (!frequency_fits("Tx", channel, frequency, &hz))
        return SDRIO_ERROR;
    int status;
    {
        std::lock_guard lock(send_mutex);
        control.tx_hz = hz;
        status = publish(HERMES_STEP_TX_FREQUENCY);
        if (control.mox)
            mark(HERMES_STEP_DRIVE);
    }
    if (debug_enabled)
        qDebug("Setting Tx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int HermesLink::set_tx_gain(int channel, double gain)
{
    int status;
    {
        std::lock_guard lock(send_mutex);
        tx_gain_db = gain;
        update_drive_level();
        status = publish(HERMES_STEP_DRIVE);
    }
    if (debug_trace)
        qDebug("Setting Tx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int HermesLink::set_channel_mode(int channel, int mode)
{
    if (mode == 1) {
        {
            std::lock_guard lock(tx_mutex);
            tx_sample_count = 0;
            tx_clock.restart();
            tx_primed = false;
        }
        {
            std::lock_guard lock(send_mutex);
            control.mox = 1;
            mox = true;
            update_drive_level();
            // The filters change with MOX; the antenna relay rides in every frame.
            mark(HERMES_STEP_DRIVE);
        }
        wake_readers();
    } else {
        {
            std::lock_guard lock(send_mutex);
            control.mox = 0;
            mox = false;
        }
        set_tx_gain(channel, 0.0);
        // The round repeats the drive-off register while the stream runs;
        // without it the second frame follows on its own.
        if (!host_stream) {
            QThread::msleep(100);
            set_tx_gain(channel, 0.0);
        }
        // What was queued or received while keyed is stale now: the receive
        // rings restart together and no old transmit audio waits for the
        // next keying.
        clear_tx_ring();
        clear_rx_rings();
    }
    if (debug_enabled)
        qDebug("Setting channel %d to %s mode", channel, mode ? "Tx" : "Rx");
    return 0;
}

int HermesLink::start_rx_stream(int channel)
{
    int status = 0;
    // Both receive rings start empty together, so receiver 2 stays aligned
    // with receiver 1.
    clear_rx_rings();
    // Receiver 1's start begins both streams anew, receiver 2's its own.
    if (channel == 0)
        forget_reads(0);
    forget_reads(1);
    if (channel == 0) {
        if (debug_enabled)
            qDebug("Sending START command");
        counters.clear();
        rx_sequence_restart = true;
        if (send_start_stop(true) == 0) {
            radio_lost = false;
            rx1_streaming = true;
            {
                std::lock_guard lock(send_mutex);
                round_step = 0;
                pending_steps = 0;
            }
            {
                std::lock_guard lock(pace_mutex);
                host_stream = true;
            }
            wake_tx_thread();
        } else {
            if (debug_enabled)
                qDebug("START command failed errno=%d", errno);
            status = -1;
        }
    } else {
        rx2_enabled = true;
    }
    if (debug_enabled)
        qDebug("Starting Rx stream channel=%d status=%d", channel, status);
    return status;
}

int HermesLink::stop_rx_stream(int channel)
{
    int status = 0;
    if (channel == 0) {
        host_stream = false;
        wake_tx_thread();
        if (debug_enabled)
            qDebug("Sending STOP command");
        // A lost radio streams nothing: there is nothing to stop.
        if (send_start_stop(false) != 0 && !radio_lost) {
            if (debug_enabled)
                qDebug("STOP command failed errno=%d", errno);
            status = -1;
        }
        rx1_streaming = false;
        if (debug_enabled)
            log_statistics();
    } else {
        rx2_enabled = false;
    }
    wake_readers();
    if (debug_enabled)
        qDebug("Rx stream stopped channel=%d status=%d", channel, status);
    return status;
}

int HermesLink::start_tx_stream(int channel)
{
    if (channel == 0) {
        tx_stream_on = true;
        std::lock_guard lock(send_mutex);
        update_drive_level();
    }
    if (debug_enabled)
        qDebug("Starting Tx stream channel=%d status=%d", channel, 0);
    return 0;
}

int HermesLink::gpio_config(int channel)
{
    if (debug_enabled)
        qDebug("Configuring GPIO channel=%d", channel);
    return 0;
}

int HermesLink::gpio_write(int channel, int value)
{
    std::lock_guard lock(send_mutex);
    // The open-collector outputs ride in every frame's SET_CONFIG block.
    control.open_collector = uint8_t(value << 1);
    if (debug_enabled)
        qDebug("Writing GPIO channel=%d value=%d", channel, value);
    return set_tx_gain(channel, tx_gain_db);
}

int HermesLink::get_temperature(int, double *celsius)
{
    const double reading = hermes_temperature(ain[4].load(std::memory_order_relaxed));
    if (celsius)
        *celsius = reading;
    return std::isnan(reading) ? SDRIO_ERROR : SDRIO_OK;
}

bool HermesLink::lost(int) { return radio_lost; }

uint64_t HermesLink::frames_lost(int) { return counters.frames_lost; }

void HermesLink::get_statistics(hermes_statistics *out)
{
    if (out == nullptr)
        return;
    out->frames_received = counters.frames_received;
    out->frames_lost = counters.frames_lost;
    out->samples_lost = counters.frames_lost * kHermesRxSamplesPerFrame;
    out->rx_dropped[0] = counters.rx_dropped[0];
    out->rx_dropped[1] = counters.rx_dropped[1];
    out->frames_sent = counters.frames_sent;
    out->tx_underruns = counters.tx_underruns;
    out->tx_dropped = counters.tx_dropped;
    out->start_retries = counters.start_retries;
}

// ---- the device: each operation goes to the open's link ---------------

HermesDevice::HermesDevice() : link_(std::make_shared<HermesLink>()) {}

HermesDevice::~HermesDevice()
{
    if (!closed_)
        link_->close(channel_);
}

int HermesDevice::open(int channel, const char *args)
{
    channel_ = channel;
    const int status = link_->open(channel, args);
    closed_ = status != SDRIO_OK;
    return status;
}

int HermesDevice::close()
{
    closed_ = true;
    return link_->close(channel_);
}

int HermesDevice::read(int channel, sdrio_sample *buffer, int count) { return link_->read(channel, buffer, count); }
int HermesDevice::write(int channel, sdrio_sample *buffer, int count) { return link_->write(channel, buffer, count); }
int HermesDevice::set_rx_sample_rate(int channel, double rate) { return link_->set_rx_sample_rate(channel, rate); }
int HermesDevice::set_rx_bandwidth(int channel, double bandwidth) { return link_->set_rx_bandwidth(channel, bandwidth); }
int HermesDevice::set_rx_gain(int channel, double gain) { return link_->set_rx_gain(channel, gain); }
int HermesDevice::set_rx_agc(int channel, int agc) { return link_->set_rx_agc(channel, agc); }
int HermesDevice::set_rx_frequency(int channel, double frequency) { return link_->set_rx_frequency(channel, frequency); }
int HermesDevice::set_rx_antenna(int channel, const char *antenna) { return link_->set_rx_antenna(channel, antenna); }
int HermesDevice::set_tx_sample_rate(int channel, double rate) { return link_->set_tx_sample_rate(channel, rate); }
int HermesDevice::set_tx_bandwidth(int channel, double bandwidth) { return link_->set_tx_bandwidth(channel, bandwidth); }
int HermesDevice::set_tx_gain(int channel, double gain) { return link_->set_tx_gain(channel, gain); }
int HermesDevice::set_tx_frequency(int channel, double frequency) { return link_->set_tx_frequency(channel, frequency); }
int HermesDevice::set_tx_antenna(int channel, const char *antenna) { return link_->set_tx_antenna(channel, antenna); }
int HermesDevice::start_rx_stream(int channel, int) { return link_->start_rx_stream(channel); }
int HermesDevice::start_tx_stream(int channel, int) { return link_->start_tx_stream(channel); }
int HermesDevice::stop_rx_stream(int channel) { return link_->stop_rx_stream(channel); }
int HermesDevice::gpio_config(int channel) { return link_->gpio_config(channel); }
int HermesDevice::gpio_write(int channel, int value) { return link_->gpio_write(channel, value); }
int HermesDevice::set_channel_mode(int channel, int mode) { return link_->set_channel_mode(channel, mode); }
int HermesDevice::get_temperature(int channel, double *celsius) { return link_->get_temperature(channel, celsius); }
bool HermesDevice::radio_lost(int channel) const { return link_->lost(channel); }
uint64_t HermesDevice::frames_lost(int channel) const { return link_->frames_lost(channel); }

hermes_statistics HermesDevice::statistics() const
{
    hermes_statistics out{};
    link_->get_statistics(&out);
    return out;
}

bool HermesDevice::has_rx_worker() const { return link_->rx_worker != nullptr; }
bool HermesDevice::has_tx_worker() const { return link_->tx_worker != nullptr; }

SdrioOpened open_hermes_device(int channel, const char *args)
{
    auto device = std::make_unique<HermesDevice>();
    const int status = device->open(channel, args);
    return sdrio_opened(status, std::move(device));
}
