// The transmit half of a Hermes link: the frame sender (control image,
// round and sequence numbers), the transmit thread that keeps the host
// stream's pace and watches for a silent radio, and the writes that fill the
// transmit ring.
#include "radio/drivers/hermes_link.h"

#include "core/settings.h"
#include "radio/net/net.h"

#include <QDebug>

#include <arpa/inet.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kTimingSamples = 48000;
constexpr int kTxWriteMarginMs = 100;
// The received stream is the clock while frames keep coming (the receive
// thread takes them at least every 25 ms); after this long without one the
// host stream keeps its pace by the computer's clock.
constexpr auto kClockLapse = std::chrono::milliseconds(50);
// Unkeyed, the transmit thread sends what is owed at least this often.
constexpr auto kOwedWait = std::chrono::milliseconds(20);
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000LL * kHermesTxSamplesPerFrame / kHermesClockRate);

}  // namespace

// What the supervision of a silent radio counts: since when it waits and
// how often it sent START again.
struct HermesLink::Supervision {
    int64_t since_ns = 0;
    int retries = 0;
    void restart() { since_ns = now_ns(); retries = 0; }
};

void HermesLink::clear_tx_ring()
{
    std::lock_guard lock(tx_mutex);
    tx_ring.clear();
    tx_primed = false;
    tx_room.notify_all();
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

// Builds the frame of `command` into `frame`; the caller holds send_mutex.
void HermesLink::build_frame(uint8_t *frame, uint8_t command, uint32_t value, bool with_samples)
{
    sdrio_sample samples[kHermesTxSamplesPerFrame];
    const int count = with_samples && tx_stream_on && control.mox ? take_tx_samples(samples) : 0;
    hermes_build_frame(frame, tx_sequence++, control, command, value, samples, count);
    log_command(frame + 11);
    log_command(frame + 523);
}

// Sends the first `count` frames of out_frames to the radio; the caller holds
// send_mutex. The data socket is connected to the radio's port, so the
// frames name no address and go out in one call.
int HermesLink::send_frames(int socket, int count)
{
    int error = 0;
    const int failed = net_send_batch(sockets, socket, out_frames, kHermesFrameSize, count, &error);
    if (failed == 0)
        return 0;
    // The stream sends hundreds of frames a second: a radio that refuses
    // them gets a line a second, not one each.
    if (debug_enabled && failed_log.allow())
        qDebug("send_cntrl_cmd failed errno=%d (%d more failed sends held back)", error,
               failed_log.take_held_back());
    return -1;
}

// Builds one frame and sends it on its own; the caller holds send_mutex.
int HermesLink::send_frame(int socket, uint8_t command, uint32_t value, bool with_samples)
{
    if (socket_gone(socket, hermes_command_name(command)))
        return -1;
    build_frame(out_frames[0], command, value, with_samples);
    return send_frames(socket, 1);
}

// The next `count` frames of the host stream: each a register a setter
// changed, else the next step of the round.
void HermesLink::send_stream_frames(int count)
{
    std::lock_guard lock(send_mutex);
    const int socket = data_socket.load();
    count = std::min(count, kMaxOwedFrames);
    int built = 0;
    for (int k = 0; k < count; ++k) {
        int step;
        if (pending_steps != 0) {
            step = __builtin_ctz(pending_steps);
            pending_steps &= pending_steps - 1;
        } else {
            step = round_step;
            round_step = (round_step + 1) % kHermesRoundSteps;
        }
        const hermes_command command = hermes_round_command(step, control);
        if (built == k && !socket_gone(socket, hermes_command_name(command.code)))
            build_frame(out_frames[built++], command.code, command.value, true);
    }
    if (built > 0)
        send_frames(socket, built);
    counters.frames_sent += uint64_t(count);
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
    return sockets.sendto(data_socket.load(), datagram, sizeof datagram, nullptr) < 0 ? -1 : 0;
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
    if (s.retries == 0)
        ++counters.stream_stops;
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
            const auto next = own_clock ? anchor + (own_sent + 1) * kFramePeriod : Clock::now() + kOwedWait;
            pace_wake.wait_until(lock, next,
                                 [this] { return tx_quit || owed_frames >= owed_wake_level() || !host_stream; });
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
        if (frames > 0)
            send_stream_frames(frames);
        supervise(supervisor);
    }
    self->body_end();
}

void HermesLink::wake_tx_thread()
{
    { std::lock_guard lock(pace_mutex); }
    pace_wake.notify_all();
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
