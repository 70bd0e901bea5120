// The receive half of a Hermes link: the receive thread taking the radio's
// frames into the two receive rings (and the radio's clock into the pace of
// the host stream), and the reads that empty the rings.
#include "radio/drivers/hermes_link.h"

#include "radio/drivers/hermes_sequence.h"

#include "core/settings.h"
#include "radio/net/net.h"

#include <QDebug>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kRxPollMs = 100;
// The longest the receive thread lets datagrams gather between its passes.
constexpr int kRxGatherMs = 25;
// A waiting read wakes the receive thread only when its gathering would end
// more than this after the read's block is complete.
constexpr auto kRxHurrySlack = std::chrono::microseconds(1000);
// A read of one receiver after this many reads of the other only means
// nothing reads the first.
constexpr int kUnreadAfterReads = 2;

// The data socket is to hold half a second of the fastest stream, so a
// receive thread held up that long loses no frame: 384 kS/s in frames of 72
// samples, each frame taking about 2.3 kB of the kernel's count of the
// socket's memory (which it doubles from what is asked for).
constexpr int kFastestRate = 384000;
constexpr int kHeldMs = 500;
constexpr int kKernelBytesPerFrame = 2306;
constexpr int kReceiveBufferAsked = 4 << 20;

}  // namespace

class HermesLink::RxLog {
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
    void out_of_sequence(uint32_t sequence, uint32_t newest, uint64_t since_start)
    {
        if (out_of_sequence_.allow())
            qDebug("Hermes left out a frame numbered %u, far from the radio's %u: not the radio's stream (%llu "
                   "left out since START)",
                   sequence, newest, static_cast<unsigned long long>(since_start));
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
    SdrioLogLimit oversize_, not_taken_, stranger_, backwards_, out_of_sequence_, lost_, dropped_;
};

struct HermesLink::RxClock {
    HermesSequence sequence;
    int ticks = 0;  // of the radio's 48 kHz clock not yet owed as a frame
    bool recount = true;  // the radio counts from a new start
};

// One batch of datagrams read at once, and the samples it carries.
struct HermesLink::RxBatch {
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

// Counts lost frames and returns how many frames of the radio's time this
// one stands for (itself and the frames lost before it); 0 for a frame that
// is not the radio's stream's.
uint32_t HermesLink::check_sequence(uint32_t sequence, Clock::time_point now, RxClock &clock, RxLog &log)
{
    const uint32_t newest = clock.sequence.newest();
    const HermesSequenceVerdict verdict =
        clock.sequence.take(sequence, ns_of(now), rx_rate.load() / kHermesRxSamplesPerFrame);
    if (verdict.late || (!verdict.fits && int32_t(sequence - newest) <= 0))
        log.backwards();
    if (!verdict.fits) {
        ++counters.frames_out_of_sequence;
        log.out_of_sequence(sequence, newest, counters.frames_out_of_sequence.load());
        return 0;
    }
    clock.recount = clock.recount || verdict.recount;
    if (verdict.lost > 0) {
        counters.frames_lost += verdict.lost;
        log.lost(verdict.lost, counters.frames_lost.load());
    }
    return verdict.stands_for;
}

// The received samples are the radio's clock: every 126 of its 48 kHz ticks
// the host owes it one frame. Frames already sent ahead of the clock while
// it was silent pay for the time it now reports (a receive thread held up
// reads the queued frames late; a lost frame counts in the sequence gap), so
// that time never gets a second frame. A new count of the radio's owes it
// nothing of before.
void HermesLink::advance_clock(uint32_t frames, Clock::time_point now, RxClock &clock)
{
    const int ticks_per_frame = kHermesRxSamplesPerFrame * kHermesClockRate / rx_rate.load();
    clock.ticks += int(frames) * std::max(1, ticks_per_frame);
    last_rx_ns = ns_of(now);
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
        const int before = owed_frames;
        owed_frames = std::min(owed_frames + due - paid, kMaxOwedFrames);
        wake = before < owed_wake_level() && owed_frames >= owed_wake_level();
    }
    if (wake)
        pace_wake.notify_one();
}

// Receivers whose samples are null are not kept; neither is one the reader
// has left.
void HermesLink::push_samples(const sdrio_sample *rx1, const sdrio_sample *rx2, int n, RxLog &log)
{
    const sdrio_sample *from[kHermesReceivers] = {rx1, rx2};
    bool ready = false;
    {
        std::lock_guard lock(rx_mutex);
        for (int k = 0; k < kHermesReceivers; ++k) {
            if (from[k] == nullptr || !ring_is_read(k, n))
                continue;
            const int taken = rx_ring[k].push(from[k], n);
            if (taken < n) {
                counters.rx_dropped[k] += uint64_t(n - taken);
                log.dropped(k, n - taken, counters.rx_dropped[k].load());
            }
            ready = ready || (rx_wanted[k] > 0 && rx_ring[k].count() >= rx_wanted[k]);
        }
    }
    // Woken after the lock is free, the read takes it at once instead of
    // waking only to wait for it a second time.
    if (ready)
        rx_ready.notify_all();
}

// Parses the batch's datagrams, read at `now`, in one pass, then hands on
// their samples and the radio's time they stand for at once.
void HermesLink::take_batch(RxBatch &batch, int count, Clock::time_point now, RxClock &clock, RxLog &log)
{
    hermes_status status{};
    for (int k = 0; k < 6; ++k)
        status.ain[k] = ain[k].load(std::memory_order_relaxed);
    if (rx_sequence_restart.exchange(false))
        clock.sequence.restart();
    // Nothing reads the rings while transmitting, receiver 2 only while it
    // is enabled: their samples are not kept, so not decoded either.
    const bool keyed = mox;
    sdrio_sample *const rx1 = rx1_streaming && !keyed ? batch.rx1 : nullptr;
    sdrio_sample *const rx2 = rx2_enabled && !keyed ? batch.rx2 : nullptr;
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
        const uint32_t stands_for = check_sequence(hermes_frame_sequence(frame), now, clock, log);
        if (stands_for == 0)
            continue;
        ++taken;
        hermes_decode_status(frame, status);
        if (hermes_frame_endpoint(frame) != 6)
            continue;
        frames += stands_for;
        samples += hermes_decode_rx_samples(frame, rx1 ? rx1 + samples : nullptr, rx2 ? rx2 + samples : nullptr);
    }
    if (taken == 0)
        return;
    counters.frames_received += uint64_t(taken);
    for (int k = 0; k < 6; ++k)
        ain[k].store(status.ain[k], std::memory_order_relaxed);
    status_bits.store(status.bits, std::memory_order_relaxed);
    if (frames > 0)
        advance_clock(frames, now, clock);
    if (samples > 0 && (rx1 || rx2))
        push_samples(rx1, rx2, samples, log);
}

// How long, under rx_mutex, the receive thread lets datagrams gather in the
// socket before it takes them: not at all while keyed (each frame clocks
// the host stream), else until a waiting read's block should be complete,
// or while no read waits for about the time of the last read's block (the
// next read then finds it taken), and at most kRxGatherMs.
std::chrono::microseconds HermesLink::gather_time()
{
    if (mox)
        return {};
    const int64_t rate = std::max(1, rx_rate.load());
    int64_t us = int64_t(kRxGatherMs) * 1000;
    if (rx_block > 0)
        us = std::min<int64_t>(us, int64_t(rx_block) * 1'000'000 / rate);
    // A read whose block is there was woken already.
    for (int k = 0; k < kHermesReceivers; ++k) {
        const int missing = rx_wanted[k] - rx_ring[k].count();
        if (missing > 0)
            us = std::min<int64_t>(us, int64_t(missing) * 1'000'000 / rate);
    }
    return std::chrono::microseconds(us);
}

void HermesLink::size_receive_buffer(int socket)
{
    sockets.set_option(socket, SOL_SOCKET, SO_RCVBUF, kReceiveBufferAsked);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return;  // not a system socket
    const int64_t frames_per_second = kFastestRate / kHermesRxSamplesPerFrame;
    const int64_t held_ms = int64_t(granted) / kKernelBytesPerFrame * 1000 / frames_per_second;
    if (held_ms < kHeldMs)
        qDebug("Hermes: the data socket holds %lld ms of the radio's stream at %d S/s (the kernel gave %d bytes; "
               "net.core.rmem_max limits it): a receive thread held up longer loses frames",
               static_cast<long long>(held_ms), kFastestRate, granted);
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
        if (!std::exchange(gathered, false) && sockets.wait_readable(socket, kRxPollMs) <= 0)
            continue;
        const int count = net_read_batch(sockets, socket, batch->datagrams, RxBatch::kDatagrams);
        if (count <= 0)
            continue;
        // One reading of the clock serves the pass: the time the radio was
        // last heard and the start of the gathering after it.
        const Clock::time_point now = Clock::now();
        take_batch(*batch, count, now, clock, log);
        if (count == RxBatch::kDatagrams)
            continue;  // more are queued
        // The stream's next datagrams gather in the socket meanwhile, so one
        // wake-up takes many of them.
        std::unique_lock lock(rx_mutex);
        const std::chrono::microseconds wait = gather_time();
        if (wait.count() > 0 && !rx_hurry) {
            rx_gather_until = now + wait;
            rx_gather.wait_until(lock, rx_gather_until, [this] { return rx_hurry; });
            rx_gather_until = {};
        }
        rx_hurry = false;
        gathered = true;
    }
    self->body_end();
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
        rx_block = count;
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
            const auto complete =
                Clock::now() + std::chrono::microseconds(int64_t(count - delivered) * 1'000'000 /
                                                         std::max(1, rx_rate.load()));
            if (rx_gather_until > complete + kRxHurrySlack) {
                rx_hurry = true;
                rx_gather.notify_one();
            }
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
