#include "radio/drivers/hermes.h"

#include "core/settings.h"
#include "core/worker.h"
#include "radio/drivers/hermes_frames.h"
#include "radio/drivers/hermes_ring.h"
#include "radio/net/net.h"
#include "radio/sdrio_log_limit.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>

#include <arpa/inet.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char *kPortText = "1024";
constexpr int kTextSize = 32;
constexpr int kCommandLogCodes = 0x30 / 2 + 1;
constexpr int kTimingSamples = 48000;
constexpr int kStopWaitMs = 2000;
constexpr unsigned long kTxIdleSleepUs = 500;
constexpr int kRxDatagramsPerPass = 64;

// The radio record, cleared at every open. Plain fields are written only by
// open; the others are shared with the threads.
struct HermesRadio {
    char address[kTextSize];
    uint8_t mac[6];
    uint8_t board_type;
    uint8_t code_version;
    uint8_t receivers;
    in_addr ip;
    uint32_t last_rx_sequence;  // receive thread only
};

HermesRadio radio{};

// The control image, the outgoing sequence number and the command log
// memory belong to the frame sender and are touched only under this lock,
// so every frame is built and sent whole.
QRecursiveMutex send_mutex;
hermes_control control{};
uint32_t tx_sequence = 0;
uint8_t command_log[kCommandLogCodes][5] = {};
uint8_t out_frame[kHermesFrameSize];

std::atomic<bool> rx1_streaming{false};
std::atomic<bool> rx2_enabled{false};
std::atomic<bool> tx_stream_on{false};
std::atomic<bool> mox{false};
std::atomic<int32_t> rx_frequency{0};
std::atomic<int32_t> tx_frequency{0};
std::atomic<double> tx_gain{0.0};
std::atomic<uint16_t> ain[6];
std::atomic<uint8_t> status_bits{0};
std::atomic<int> data_socket{-1};

// The receive rings (both under rx_mutex, so they move together) and the
// transmit ring with the timing count (under tx_mutex). The driver owns
// these locks, so a reader never depends on a worker that close deletes.
QMutex rx_mutex;
HermesRing rx_ring[kHermesReceivers];
QMutex tx_mutex;
HermesRing tx_ring;
QElapsedTimer tx_clock;
int tx_sample_count = 0;

// Kept from one open to the next.
char local_address[kTextSize] = "";
char subnet_mask[kTextSize] = "";
int discovery_target_index = 0;
std::string discovery_address;  // the test seam's address
std::string direct_address;     // "addr=" of the device arguments, per open
QMutex discovery_address_mutex;

void clear_rx_rings()
{
    QMutexLocker lock(&rx_mutex);
    for (HermesRing &ring : rx_ring)
        ring.clear();
}

void clear_tx_ring()
{
    QMutexLocker lock(&tx_mutex);
    tx_ring.clear();
}

sockaddr_in radio_port_address()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kHermesPort);
    to.sin_addr = radio.ip;
    return to;
}

// ---- frame sending ------------------------------------------------------

void log_command(const uint8_t *c)
{
    uint8_t *last = command_log[std::min((c[0] & 0xFE) / 2, kCommandLogCodes - 1)];
    if (std::memcmp(last, c, 5) == 0)
        return;
    qDebug("%s", hermes_command_name(c[0]));
    qDebug("C0: %02x C1: %02x C2: %02x C3: %02x C4: %02x", c[0], c[1], c[2], c[3], c[4]);
    std::memcpy(last, c, 5);
}

// Takes the samples of one frame from the transmit ring (zero-filled by the
// frame builder when it runs short) and keeps the timing line.
int take_tx_samples(sdrio_sample *samples)
{
    QMutexLocker lock(&tx_mutex);
    const int count = tx_ring.pop(samples, kHermesTxSamplesPerFrame);
    tx_sample_count += count;
    if (tx_sample_count >= kTimingSamples) {
        qDebug("Elapsed (%d samples) %lu msec", tx_sample_count, static_cast<unsigned long>(tx_clock.elapsed()));
        tx_clock.restart();
        tx_sample_count -= kTimingSamples;
    }
    return count;
}

int send_start_stop(bool start)
{
    uint8_t datagram[kHermesStartStopSize];
    hermes_build_start_stop(datagram, start);
    const sockaddr_in to = radio_port_address();
    return net_sendto(data_socket.load(), datagram, sizeof datagram, &to) < 0 ? -1 : 0;
}

// ---- discovery ----------------------------------------------------------

void set_discovery_options(int socket)
{
    if (net_set_option(socket, SOL_SOCKET, SO_REUSEADDR, 1) != 0)
        qDebug("Could not set socket REUSE option, status=%d", -1);
    if (net_set_option(socket, IPPROTO_IP, IP_MULTICAST_LOOP, 0) != 0)
        qDebug("Could not disable socket loopback, status=%d", -1);
    if (net_set_option(socket, SOL_SOCKET, SO_BROADCAST, 1) != 0)
        qDebug("Could not set socket broadcast option, status=%d", -1);
    // Each round waits a bounded time, so an absent radio cannot hold the open.
    net_set_receive_timeout(socket, 0, kHermesDiscoveryWaitMs * 1000L);
}

uint32_t next_discovery_target()
{
    const int index = discovery_target_index;
    discovery_target_index = (discovery_target_index + 1) % 3;
    if (debug_enabled)
        qDebug("Broadcasting Discovery command to (%s)", index == 0 ? "localhost" : "eth");
    QMutexLocker lock(&discovery_address_mutex);
    const std::string &target = discovery_address.empty() ? direct_address : discovery_address;
    in_addr fixed{};
    if (!target.empty() && inet_pton(AF_INET, target.c_str(), &fixed) == 1)
        return ntohl(fixed.s_addr);
    return hermes_discovery_target(index, local_address, subnet_mask);
}

void take_discovery_reply(const hermes_discovery_reply &reply, const sockaddr_in &from)
{
    radio.ip = from.sin_addr;
    const auto *a = reinterpret_cast<const uint8_t *>(&from.sin_addr.s_addr);
    std::snprintf(radio.address, sizeof radio.address, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    std::memcpy(radio.mac, reply.mac, sizeof radio.mac);
    radio.board_type = reply.board_type;
    radio.code_version = reply.code_version;
    radio.receivers = kHermesReceivers;
    const uint8_t *m = radio.mac;
    qDebug("Discovery received from %s MAC %02x-%02x-%02x-%02x-%02x-%02x", radio.address, m[0], m[1], m[2], m[3],
           m[4], m[5]);
    char line[128];
    std::snprintf(line, sizeof line, "Board Type: %d Vers: %d.%d Receivers: %d", reply.board_type,
                  reply.code_version / 10, reply.code_version % 10, reply.receivers);
    qDebug("%s", line);
}

bool discover(int socket)
{
    uint8_t request[kHermesDiscoveryRequestSize];
    hermes_build_discovery_request(request);
    for (int round = 0; round < kHermesDiscoveryRounds; ++round) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kHermesPort);
        to.sin_addr.s_addr = htonl(next_discovery_target());
        if (net_sendto(socket, request, sizeof request, &to) < 0) {
            if (debug_enabled)
                qDebug("Discovery request failed errno=%d", errno);
            continue;
        }
        uint8_t datagram[kHermesFrameSize];
        sockaddr_in from{};
        const int n = net_readfrom(socket, datagram, sizeof datagram, &from);
        hermes_discovery_reply reply{};
        if (n > 0 && n <= int(sizeof datagram) && hermes_parse_discovery_reply(datagram, n, &reply)) {
            take_discovery_reply(reply, from);
            return true;
        }
        if (n > 0 && debug_enabled)
            qDebug("Discovery ignored a %d-byte datagram that is no radio's reply", n);
    }
    return false;
}

// ---- threads ------------------------------------------------------------

class RxDatagramLog {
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

private:
    SdrioLogLimit oversize_, not_taken_, stranger_;
};

void take_frame(const uint8_t *frame)
{
    const uint32_t sequence = hermes_frame_sequence(frame);
    if (sequence < radio.last_rx_sequence)
        qDebug("Rx Sequence error");
    radio.last_rx_sequence = sequence;

    hermes_status status{};
    for (int k = 0; k < 6; ++k)
        status.ain[k] = ain[k].load(std::memory_order_relaxed);
    hermes_decode_status(frame, status);
    for (int k = 0; k < 6; ++k)
        ain[k].store(status.ain[k], std::memory_order_relaxed);
    status_bits.store(status.bits, std::memory_order_relaxed);

    if (hermes_frame_endpoint(frame) != 6)
        return;
    sdrio_sample rx1[kHermesRxSamplesPerFrame];
    sdrio_sample rx2[kHermesRxSamplesPerFrame];
    const int n = hermes_decode_rx_samples(frame, rx1, rx2);
    QMutexLocker lock(&rx_mutex);
    rx_ring[0].push(rx1, n);
    rx_ring[1].push(rx2, n);
}

void hermes_rx_thread(Worker *self)
{
    const int socket = data_socket.load();
    if (net_set_receive_timeout(socket, 0, 1000) != 0)
        qDebug("Could not set timeout interval on socket, status=%d", -1);
    pthread_setname_np(pthread_self(), "hermes_rx");
    self->body_begin("Hermes RxThread running...");
    RxDatagramLog log;
    uint8_t frame[kHermesFrameSize];
    while (self->body_keep_running()) {
        // One pass waits for a datagram, then takes what else is queued
        // before it yields: a yield per datagram would let the socket
        // overflow whenever other threads compete for the processor.
        bool wait = true;
        for (int k = 0; k < kRxDatagramsPerPass; ++k, wait = false) {
            sockaddr_in from{};
            const int n = net_readfrom(socket, frame, sizeof frame, &from, wait);
            if (n <= 0)
                break;
            if (n > kHermesFrameSize)
                log.oversize(n);  // cut by the buffer: never parse a partial frame
            else if (from.sin_addr.s_addr != radio.ip.s_addr || ntohs(from.sin_port) != kHermesPort)
                log.stranger(from);
            else if (!hermes_frame_taken(frame, n))
                log.not_taken(n);
            else
                take_frame(frame);
        }
        QThread::yieldCurrentThread();
    }
    self->body_end();
}

int tx_ring_count()
{
    QMutexLocker lock(&tx_mutex);
    return tx_ring.count();
}

void hermes_tx_thread(Worker *self)
{
    pthread_setname_np(pthread_self(), "hermes_tx");
    self->body_begin("Hermes TxThread running...");
    int step = 0;
    while (self->body_keep_running()) {
        if (tx_stream_on && mox && tx_ring_count() >= kHermesTxSamplesPerFrame) {
            QMutexLocker lock(&send_mutex);
            const hermes_command command =
                hermes_round_command(step, control, uint32_t(rx_frequency.load()), uint32_t(tx_frequency.load()),
                                     tx_gain.load());
            send_cntrl_cmd(data_socket.load(), command.code, command.value);
            step = (step + 1) % kHermesRoundSteps;
        } else {
            // Nothing to send: rest briefly instead of spinning on a core.
            QThread::usleep(kTxIdleSleepUs);
        }
        QThread::yieldCurrentThread();
    }
    self->body_end();
}

// Stops a worker and waits for its thread; false (logged) when it did not
// end, in which case what it uses must stay open.
bool end_worker(Worker *&worker)
{
    if (worker == nullptr)
        return true;
    worker->stop();
    if (!worker->wait_for_thread(kStopWaitMs)) {
        qDebug("Hermes worker kind %d did not end; its socket stays open", worker->kind);
        return false;
    }
    delete worker;
    worker = nullptr;
    return true;
}

void reset_for_open()
{
    radio = HermesRadio{};
    clear_rx_rings();
    clear_tx_ring();
    rx1_streaming = rx2_enabled = tx_stream_on = mox = false;
    rx_frequency = tx_frequency = 0;
    tx_gain = 0.0;
    for (auto &value : ain)
        value = 0;
    status_bits = 0;
    QMutexLocker lock(&send_mutex);
    control = hermes_control_at_open();
    tx_sequence = 0;
}

// The radio has no such setting: the call is logged and succeeds.
template <typename... Args>
int log_only_setting(const char *line, int channel, Args... args)
{
    if (debug_enabled)
        qDebug(line, channel, args..., 0);
    return 0;
}

// A radio given by address ("type=hermes,addr=192.168.1.20") is asked
// directly instead of by broadcast; one on loopback (the simulated radio) is
// reached from the loopback address. Returns false for an address that is
// not a dotted IPv4 address.
bool take_direct_address(const char *args)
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
    QMutexLocker lock(&discovery_address_mutex);
    direct_address = address;
    if (!address.empty() && (ntohl(parsed.s_addr) >> 24) == 127)
        std::snprintf(local_address, sizeof local_address, "127.0.0.1");
    return true;
}

int open_failed()
{
    qDebug("Hermes Open status=%d", -1);
    net_cleanup();
    return -1;
}

}  // namespace

int send_cntrl_cmd(int socket, uint8_t command, uint32_t value)
{
    QMutexLocker lock(&send_mutex);
    sdrio_sample samples[kHermesTxSamplesPerFrame];
    const int count = tx_stream_on && control.mox ? take_tx_samples(samples) : 0;
    hermes_build_frame(out_frame, tx_sequence++, control, command, value, samples, count);
    const sockaddr_in to = radio_port_address();
    const bool sent = net_sendto(socket, out_frame, kHermesFrameSize, &to) > 0;
    const int error = errno;
    log_command(out_frame + 11);
    log_command(out_frame + 523);
    if (!sent) {
        if (debug_enabled)
            qDebug("send_cntrl_cmd failed errno=%d", error);
        return -1;
    }
    return 0;
}

void hermes_set_discovery_address(const char *address)
{
    QMutexLocker lock(&discovery_address_mutex);
    discovery_address = address ? address : "";
}

int hermes_open_device(int channel, const char *args)
{
    {
        QMutexLocker lock(&tx_mutex);
        tx_clock.start();
    }
    if (channel != 0)
        return 0;
    if (data_socket.load() != -1 || hermes_rx_worker || hermes_tx_worker) {
        qDebug("Hermes: closing the radio that is still open before opening again");
        hermes_close_device(0);
    }
    reset_for_open();

    net_startup();
    if (net_get_local_address(local_address) != 0)
        std::snprintf(local_address, sizeof local_address, "localhost");
    if (!take_direct_address(args))
        return open_failed();

    if (debug_enabled)
        qDebug("Enabling Discovery Announcment Service");
    NetSocket discovery(net_init_client(local_address, kPortText, "udp"));
    if (!discovery.valid())
        return open_failed();
    if (debug_enabled)
        qDebug("Starting discovery Service (host:%s:%s port:%s prot:%s)", local_address, subnet_mask, kPortText,
               "udp");
    set_discovery_options(discovery.get());
    const bool answered = discover(discovery.get());
    if (debug_enabled)
        qDebug("Disabling discovery Service");
    net_close(discovery.release());
    if (!answered)
        return open_failed();

    const int socket = net_init_server(radio.address, kPortText, "udp");
    if (socket < 0)
        return open_failed();
    data_socket = socket;
    if (debug_enabled)
        qDebug("Hermes transmit service (host:%s port:%s prot:%s)", radio.address, kPortText, "udp");

    worker_set_body(WORKER_HERMES_RX, hermes_rx_thread);
    worker_set_body(WORKER_HERMES_TX, hermes_tx_thread);
    hermes_rx_worker = new Worker(WORKER_HERMES_RX);
    hermes_rx_worker->start();
    hermes_tx_worker = new Worker(WORKER_HERMES_TX);
    hermes_tx_worker->start();

    if (debug_enabled)
        qDebug("Hermes Open status=%d", 0);
    return 0;
}

int hermes_close_device(int channel)
{
    if (channel != 0)
        return 0;
    // Shut the socket down first: a waiting receive returns and the threads
    // see their stop; the descriptor is closed only once they have ended.
    const int socket = data_socket.load();
    net_shutdown(socket);
    const bool rx_ended = end_worker(hermes_rx_worker);
    const bool tx_ended = end_worker(hermes_tx_worker);
    if (rx_ended && tx_ended) {
        data_socket = -1;
        net_close(socket);
    }
    rx1_streaming = rx2_enabled = false;
    net_cleanup();
    if (debug_enabled)
        qDebug("Hermes Close status=%d", 0);
    return 0;
}

int hermes_read(int channel, sdrio_sample *buffer, int count)
{
    if (channel != 0 && channel != 1)
        return SDRIO_ERROR;
    const std::atomic<bool> &flag = channel == 0 ? rx1_streaming : rx2_enabled;
    HermesRing &ring = rx_ring[channel];
    int delivered = 0;
    QElapsedTimer since_sample;
    since_sample.start();
    while (flag && delivered < count) {
        int moved;
        {
            QMutexLocker lock(&rx_mutex);
            moved = ring.pop(buffer + delivered, count - delivered);
        }
        if (moved > 0) {
            delivered += moved;
            since_sample.restart();
        } else if (since_sample.elapsed() >= kHermesReadTimeoutMs) {
            qDebug("Hermes read channel=%d: no samples from the radio for %d ms", channel, kHermesReadTimeoutMs);
            break;
        } else {
            QThread::usleep(1);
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

int hermes_write(int channel, sdrio_sample *buffer, int count)
{
    if (!tx_stream_on)
        return 0;
    int queued;
    {
        QMutexLocker lock(&tx_mutex);
        queued = tx_ring.push(buffer, count);
    }
    if (debug_trace)
        qDebug("Hermes write channel=%d status=%d actual=%d", channel, 0, queued);
    return 0;
}

int hermes_set_rx_sample_rate(int channel, double rate)
{
    QMutexLocker lock(&send_mutex);
    control.rate_code = hermes_rate_code(rate);
    const int status = send_cntrl_cmd(data_socket.load(), HERMES_SET_CONFIG, hermes_config_value(control));
    if (debug_enabled)
        qDebug("Setting Rx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0, status);
    return status;
}

int hermes_set_rx_frequency(int channel, double frequency)
{
    // Channels beyond the radio's receiver commands would land on another
    // command code; they are refused.
    if (channel < 0 || channel > kHermesMaxRxFrequencyChannel) {
        qDebug("Setting Rx frequency channel=%d: the radio has no such receiver", channel);
        return SDRIO_ERROR;
    }
    const auto hz = static_cast<int32_t>(frequency);
    if (channel == 0)
        rx_frequency = hz;
    const int status = send_cntrl_cmd(data_socket.load(), uint8_t(HERMES_VFO_FREQ_RX1 + 2 * channel), uint32_t(hz));
    if (debug_enabled)
        qDebug("Setting Rx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int hermes_set_rx_gain(int channel, double gain)
{
    QMutexLocker lock(&send_mutex);
    if (radio.board_type != 6)
        control.gain_step = hermes_gain_step(gain);
    const int status = send_cntrl_cmd(data_socket.load(), HERMES_PREAMP_CTRL, hermes_preamp_value(radio.board_type));
    if (debug_enabled)
        qDebug("Setting Rx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int hermes_set_rx_agc(int channel, int agc)
{
    return log_only_setting("Setting Rx AGC channel=%d to %d, status=%d", channel, agc);
}

int hermes_set_rx_antenna(int channel, const char *antenna)
{
    return log_only_setting("Setting Rx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "");
}

int hermes_set_rx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Rx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int hermes_set_tx_antenna(int channel, const char *antenna)
{
    return log_only_setting("Setting Tx Antenna channel=%d to %s, status=%d", channel, antenna ? antenna : "");
}

int hermes_set_tx_bandwidth(int channel, double bandwidth)
{
    return log_only_setting("Setting Tx bandwidth channel=%d to %6.2f Hz, status=%d", channel, bandwidth);
}

int hermes_set_tx_sample_rate(int channel, double rate)
{
    return log_only_setting("Setting Tx sample rate channel=%d to %6.4fMHz, status=%d", channel, rate / 1000000.0);
}

int hermes_set_tx_frequency(int channel, double frequency)
{
    const auto hz = static_cast<int32_t>(frequency);
    if (channel == 0)
        tx_frequency = hz;
    const int status = send_cntrl_cmd(data_socket.load(), HERMES_VFO_FREQ_TX1, uint32_t(hz));
    if (debug_enabled)
        qDebug("Setting Tx frequency channel=%d to %6.4f MHz, status=%d", channel, frequency / 1000000.0, status);
    return status;
}

int hermes_set_tx_gain(int channel, double gain)
{
    QMutexLocker lock(&send_mutex);
    tx_gain = gain;
    const uint8_t level = tx_stream_on && control.mox ? hermes_drive_level(gain) : 0;
    const int status = send_cntrl_cmd(data_socket.load(), HERMES_DRIVE_PA_LEVELS, hermes_drive_value(level, control));
    if (debug_trace)
        qDebug("Setting Tx gain channel=%d to %5.2fdB, status=%d", channel, gain, status);
    return status;
}

int hermes_set_channel_mode(int channel, int mode)
{
    if (mode == 1) {
        {
            QMutexLocker lock(&tx_mutex);
            tx_sample_count = 0;
            tx_clock.restart();
        }
        QMutexLocker lock(&send_mutex);
        control.mox = 1;
        mox = true;
    } else {
        {
            QMutexLocker lock(&send_mutex);
            control.mox = 0;
            mox = false;
        }
        hermes_set_tx_gain(channel, 0.0);
        QThread::msleep(100);
        hermes_set_tx_gain(channel, 0.0);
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

int hermes_start_rx_stream(int channel)
{
    int status = 0;
    // Both receive rings start empty together, so receiver 2 stays aligned
    // with receiver 1.
    clear_rx_rings();
    if (channel == 0) {
        if (debug_enabled)
            qDebug("Sending START command");
        if (send_start_stop(true) == 0) {
            rx1_streaming = true;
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

int hermes_stop_rx_stream(int channel)
{
    int status = 0;
    if (channel == 0) {
        if (debug_enabled)
            qDebug("Sending STOP command");
        if (send_start_stop(false) != 0) {
            if (debug_enabled)
                qDebug("STOP command failed errno=%d", errno);
            status = -1;
        }
        rx1_streaming = false;
    } else {
        rx2_enabled = false;
    }
    if (debug_enabled)
        qDebug("Rx stream stopped channel=%d status=%d", channel, status);
    return status;
}

int hermes_start_tx_stream(int channel)
{
    if (channel == 0)
        tx_stream_on = true;
    if (debug_enabled)
        qDebug("Starting Tx stream channel=%d status=%d", channel, 0);
    return 0;
}

int hermes_gpio_config(int channel)
{
    if (debug_enabled)
        qDebug("Configuring GPIO channel=%d", channel);
    return 0;
}

int hermes_gpio_write(int channel, int value)
{
    {
        QMutexLocker lock(&send_mutex);
        hermes_apply_filter(control, value);
    }
    if (debug_enabled)
        qDebug("Writing GPIO channel=%d value=%d", channel, value);
    return hermes_set_tx_gain(channel, tx_gain.load());
}

int hermes_get_temperature(int, double *celsius)
{
    if (celsius)
        *celsius = hermes_temperature(ain[4].load(std::memory_order_relaxed));
    return 0;
}
