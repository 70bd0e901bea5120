// A Hermes radio's device: the open (discovery, the data socket, the two
// threads), the close that ends them, what the stream counted, and the
// operations handed on to the open's link.
#include "radio/drivers/hermes_link.h"

#include "core/settings.h"
#include "radio/net/net.h"

#include <QDebug>
#include <QDeadlineTimer>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The port of the data socket, as the text that init_server takes.
constexpr const char *kPortText = "1024";
// The longest a close waits for the driver's two threads to end.
constexpr int kStopWaitMs = 2000;
// The longest an open waits for the frame sender a detached thread may hold.
constexpr int kSenderWaitMs = 100;

std::vector<uint32_t> addresses_of(const std::string &list)
{
    std::vector<uint32_t> out;
    size_t at = 0;
    // Equality is allowed so that the piece after a trailing comma is still looked at. With no
    // comma left, find gives npos, which min cuts to the list's size; at then becomes size + 1 and
    // the loop ends.
    while (at <= list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        in_addr a{};
        if (inet_pton(AF_INET, list.substr(at, end - at).c_str(), &a) == 1)
            out.push_back(ntohl(a.s_addr));
        at = end + 1;
    }
    return out;
}

}  // namespace

// Asks both threads to end at once and gives them one shared bound. A thread
// that has not ended by then is logged and detached: it is freed once it
// ends, and as it may still use the socket, the caller must leave that open.
bool HermesLink::end_workers()
{
    // Both are asked before either is waited for, so the two threads wind down at the same time.
    for (Worker *worker : {rx_worker, tx_worker})
        if (worker)
            worker->request_stop();
    // One deadline serves both waits: when the receive thread takes 1500 ms to end, 500 ms are
    // left for the transmit thread.
    const QDeadlineTimer deadline(kStopWaitMs);
    bool ended = true;
    for (Worker **slot : {&rx_worker, &tx_worker}) {
        // The slot is emptied before the wait, so whatever the outcome a second close finds no
        // worker here.
        Worker *worker = std::exchange(*slot, nullptr);
        if (worker == nullptr)
            continue;
        // The floor of 0 matters because a negative remainder would turn into an enormous wait in
        // the unsigned argument.
        if (worker->wait_for_thread(static_cast<unsigned long>(std::max<qint64>(deadline.remainingTime(), 0)))) {
            delete worker;
            continue;
        }
        qDebug("Hermes worker kind %d did not end within %d ms; it is detached and its socket stays open",
               worker->kind, kStopWaitMs);
        // The worker must not be deleted here, as its thread is still running the body.
        worker_retire(worker);
        ended = false;
    }
    return ended;
}

// The body runs with its own share of this link.
Worker *HermesLink::start_worker(int kind, void (HermesLink::*body)(Worker *))
{
    // The lambda owns a shared_ptr to the link, which keeps rings, mutexes and sockets alive for
    // as long as the thread's body runs. shared_from_this needs a link that a shared_ptr already
    // owns, which HermesDevice provides with make_shared.
    auto worker = new Worker(kind, [link = shared_from_this(), body](Worker *self) { ((*link).*body)(self); });
    worker->start();
    return worker;
}

// The second initializer reads this->network because the parameter of the same name has been moved
// from by then. That needs the member network to be declared before sockets, since members are
// initialized in the order of their declaration.
HermesLink::HermesLink(HermesNetwork network)
    : network(std::move(network)), sockets(this->network.sockets ? *this->network.sockets : net_system_backend())
{
}

// Only the last body a close detached still held this link.
HermesLink::~HermesLink()
{
    // close leaves a descriptor here when a thread outlived its wait. Each body holds a share of
    // the link, so by now none can still be using the socket.
    if (kept_socket >= 0)
        sockets.close(kept_socket);
}

// False, with nothing reset, while a detached thread of the last open still
// holds the frame sender inside a send that has not returned.
bool HermesLink::reset_for_open()
{
    // The lock is held to the end of the function, so no frame is sent from a half-reset control
    // image or sequence number. The wait is bounded because a detached thread may be stuck in a
    // send, and an open must not hang behind it.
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
    // Derived from the control image that is set further down, so the rate and the register agree
    // from the start: rate code 2 gives 48000 << 2 = 192000.
    rx_rate = hermes_rate_of_code(hermes_control_at_open().rate_code);
    for (auto &value : ain)
        value = 0;
    status_bits = 0;
    counters.clear();
    {
        // pace_mutex is taken while send_mutex is held. Code that needs both has to take them in
        // this same order, or the two sides can deadlock.
        std::lock_guard lock(pace_mutex);
        owed_frames = ahead_frames = 0;
        // The last close set this flag; left set, it would tell the new transmit thread to quit at
        // once.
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
    // Stays empty when the arguments name no address, which is no error: the radio is then looked
    // for by broadcast.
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
    // Assigned even when empty, so that the address of an earlier open does not linger.
    direct_address = address;
    // The whole 127.x.x.x range counts as loopback, by the top byte of the address in host order.
    if (!address.empty() && (ntohl(parsed.s_addr) >> 24) == 127)
        std::snprintf(local_address, sizeof local_address, "127.0.0.1");
    return true;
}

// The network's own list goes before the address in the arguments, and that goes before broadcast.
// The named address stays the preferred one in each case, so with a list of several radios the
// named one is still taken first when it is free. The direct flag only changes what send_requests
// logs.
HermesDiscoveryPlan HermesLink::discovery_plan()
{
    HermesDiscoveryPlan plan;
    plan.rounds = kHermesDiscoveryRounds;
    plan.wait_ms = kHermesDiscoveryWaitMs;
    plan.preferred = direct_address;
    if (!network.discovery_addresses.empty()) {
        plan.targets = addresses_of(network.discovery_addresses);
    } else if (!direct_address.empty()) {
        plan.targets = addresses_of(direct_address);
        plan.direct = true;
    } else {
        plan.targets = hermes_discovery_targets(local_address, subnet_mask);
    }
    return plan;
}

// Copies what discovery learned into the link. The receiver count is the number this driver
// decodes, not the number the radio reports in its reply.
void HermesLink::take_radio(const HermesFound &found)
{
    radio.ip = found.from.sin_addr;
    std::snprintf(radio.address, sizeof radio.address, "%s", found.address);
    std::memcpy(radio.mac, found.reply.mac, sizeof radio.mac);
    radio.board_type = found.reply.board_type;
    radio.code_version = found.reply.code_version;
    radio.receivers = kHermesReceivers;
    // The board type decides what the preamplifier and ADC registers contain, so it changes under
    // the lock that guards the control image.
    std::lock_guard lock(send_mutex);
    control.board_type = radio.board_type;
}

// The common way out of an open that fails after net_startup, which it balances with net_cleanup.
// It may be used only while no data socket is stored and no thread runs, because it undoes
// neither.
int HermesLink::open_failed(std::string why)
{
    open_error = std::move(why);
    qDebug("Hermes Open status=%d", -1);
    net_cleanup();
    return -1;
}

void HermesLink::log_statistics()
{
    hermes_statistics s{};
    get_statistics(&s);
    qDebug("Hermes stream: %llu frames received, %llu lost (%llu samples per receiver), %llu left out as out of "
           "sequence, %llu + %llu receive samples dropped, %llu frames sent, %llu transmit underruns, %d START "
           "retries for %d stops",
           static_cast<unsigned long long>(s.frames_received), static_cast<unsigned long long>(s.frames_lost),
           static_cast<unsigned long long>(s.samples_lost),
           static_cast<unsigned long long>(s.frames_out_of_sequence), static_cast<unsigned long long>(s.rx_dropped[0]),
           static_cast<unsigned long long>(s.rx_dropped[1]), static_cast<unsigned long long>(s.frames_sent),
           static_cast<unsigned long long>(s.tx_underruns), s.start_retries, s.stream_stops);
}

// For channel 0 the steps build on each other: end a leftover open, reset the link, find the
// radio, connect the data socket and start the threads last, when all they work on is in place.
// Any other channel only restarts the transmit clock. Returns 0, or -1 with the reason in
// open_error, except when a detached thread blocks the reset: then no reason is set.
int HermesLink::open(int channel, const char *args)
{
    {
        std::lock_guard lock(tx_mutex);
        tx_clock.start();
    }
    if (channel != 0)
        return 0;
    open_error.clear();
    // A leftover open has to end before the reset, or its threads would go on using the rings and
    // counters while they are cleared.
    if (data_socket.load() != -1 || rx_worker || tx_worker) {
        qDebug("Hermes: closing the radio that is still open before opening again");
        close(0);
    }
    // This returns without open_failed because net_startup has not run yet and there is nothing to
    // balance.
    if (!reset_for_open()) {
        qDebug("Hermes Open status=%d", -1);
        return -1;
    }

    // Copies, so that a later change of the settings does not alter the antenna names of this
    // open.
    std::memcpy(rx_antenna_names, sdr_settings.RxAntennaNames, sizeof rx_antenna_names);
    std::memcpy(tx_antenna_names, sdr_settings.TxAntennaNames, sizeof tx_antenna_names);
    net_startup();
    if (net_get_local_address(local_address, subnet_mask) != 0)
        std::snprintf(local_address, sizeof local_address, "localhost");
    // Has to follow the lookup of the local address, because a loopback radio overwrites
    // local_address.
    if (!take_direct_address(args)) {
        return open_failed(std::string("The radio address in DeviceArgs (\"") + (args ? args : "") +
                           "\") is not an IPv4 address");
    }

    if (debug_enabled)
        qDebug("Enabling Discovery Announcment Service");
    // Any free local port: the radio answers a discovery to the port it came
    // from, and a second program (or a second console on another radio)
    // may hold the radio port on this computer.
    errno = 0;
    // errno is cleared just before, so a value left by some earlier call cannot be reported as the
    // reason.
    NetSocket discovery(sockets.init_client(local_address, kNetAnyPort, "udp"), sockets);
    if (!discovery.valid()) {
        // Saved before the message is built, since the allocations in between may change errno.
        const int why = errno;
        return open_failed(std::string("No UDP socket on ") + local_address + " for finding the Hermes radio" +
                           (why != 0 ? std::string(": ") + std::strerror(why) : std::string()));
    }
    if (debug_enabled)
        qDebug("Starting discovery Service (host:%s:%s port:%s prot:%s)", local_address, subnet_mask, kNetAnyPort,
               "udp");
    // A refused option is logged and the open goes on: discovery may still succeed without it.
    if (sockets.set_option(discovery.get(), SOL_SOCKET, SO_REUSEADDR, 1) != 0)
        qDebug("Could not set socket REUSE option, status=%d", -1);
    if (sockets.set_option(discovery.get(), IPPROTO_IP, IP_MULTICAST_LOOP, 0) != 0)
        qDebug("Could not disable socket loopback, status=%d", -1);
    // Without this option the system refuses a sendto to a broadcast address, and a radio that is
    // not named by address would never be asked.
    if (sockets.set_option(discovery.get(), SOL_SOCKET, SO_BROADCAST, 1) != 0)
        qDebug("Could not set socket broadcast option, status=%d", -1);
    HermesFound found{};
    const HermesDiscoveryPlan plan = discovery_plan();
    std::string busy;
    const bool answered = hermes_discover(sockets, discovery.get(), plan, &found, &busy);
    if (debug_enabled)
        qDebug("Disabling discovery Service");
    // Discovery is over either way, so its socket goes before the data socket is made. release
    // takes it out of the guard, which therefore does not close it a second time.
    sockets.close(discovery.release());
    // Two cases end here, told apart by busy: empty when no radio answered, otherwise the address
    // of one that is streaming to another host.
    if (!answered) {
        return open_failed(busy.empty() ? "No Hermes radio answered at " + hermes_targets_text(plan) +
                                              ": is it switched on and cabled? (addr= in DeviceArgs names it)"
                                        : "The radio at " + busy + " is in use by another program");
    }
    // Comes before the data socket because that is opened to radio.address.
    take_radio(found);

    const int socket = sockets.init_server(radio.address, kPortText, "udp");
    if (socket < 0) {
        return open_failed(std::string("No data socket to the Hermes radio at ") + radio.address);
    }
    // Stored before the threads start. From here on the open is undone by close, no longer by
    // open_failed.
    data_socket = socket;
    size_receive_buffer(socket);
    if (debug_enabled)
        qDebug("Hermes transmit service (host:%s port:%s prot:%s)", radio.address, kPortText, "udp");

    rx_worker = start_worker(WORKER_HERMES_RX, &HermesLink::rx_body);
    tx_worker = start_worker(WORKER_HERMES_TX, &HermesLink::tx_body);

    if (debug_enabled)
        qDebug("Hermes Open status=%d", 0);
    return 0;
}

// Ends the open in a fixed order: stop the stream, wake the transmit thread, shut the socket down,
// wait for both threads, and only then let go of the descriptor. Returns 0 even when a thread had
// to be detached; the channels other than 0 have nothing to close.
int HermesLink::close(int channel)
{
    if (channel != 0)
        return 0;
    host_stream = false;
    {
        // tx_quit changes under the mutex so that a thread about to sleep on pace_wake cannot test
        // the flag, miss the notification and sleep on.
        std::lock_guard lock(pace_mutex);
        tx_quit = true;
    }
    pace_wake.notify_all();
    // Shut the socket down first: a waiting receive returns and the threads
    // see their stop; the descriptor is closed only once they have ended.
    const int socket = data_socket.load();
    sockets.shutdown(socket);
    // A detached thread keeps a socket that is never closed under it; the
    // next open makes a new one.
    const bool ended = end_workers();
    // -1 marks the link as having no data socket, which is what the next open tests.
    data_socket = -1;
    // The descriptor has one owner from here: it is closed now, or left in kept_socket for the
    // destructor.
    if (ended)
        sockets.close(socket);
    else
        kept_socket = socket;
    // The flags are cleared before the readers are woken, so a reader that wakes sees its stream
    // already off.
    rx1_streaming = rx2_enabled = false;
    wake_readers();
    net_cleanup();
    if (debug_enabled)
        qDebug("Hermes Close status=%d", 0);
    return 0;
}

// The channel is ignored here and in the two functions below, because silences and lost frames
// concern the radio as a whole.
bool HermesLink::lost(int) { return radio_lost; }

sdrio_damage HermesLink::stream_damage(int) { return {counters.frames_lost, counters.frames_out_of_sequence}; }

sdrio_stops HermesLink::stream_stops(int)
{
    // The counters are read one by one, so a pair taken while the receive thread counts may
    // straddle an update.
    return {uint64_t(counters.stream_stops.load()), uint64_t(counters.start_retries.load())};
}

// Copies each counter by itself, without a lock. While the stream runs the fields may come from
// slightly different moments; after a close that ended both threads they stand still.
void HermesLink::get_statistics(hermes_statistics *out)
{
    if (out == nullptr)
        return;
    out->frames_received = counters.frames_received;
    out->frames_lost = counters.frames_lost;
    out->frames_out_of_sequence = counters.frames_out_of_sequence;
    // Derived rather than counted: a lost frame costs each receiver one frame's worth of samples.
    out->samples_lost = counters.frames_lost * kHermesRxSamplesPerFrame;
    out->rx_dropped[0] = counters.rx_dropped[0];
    out->rx_dropped[1] = counters.rx_dropped[1];
    out->frames_sent = counters.frames_sent;
    out->tx_underruns = counters.tx_underruns;
    out->tx_dropped = counters.tx_dropped;
    out->start_retries = counters.start_retries;
    out->stream_stops = counters.stream_stops;
}

// ---- the device: each operation goes to the open's link ---------------

HermesDevice::HermesDevice(HermesNetwork network) : link_(std::make_shared<HermesLink>(std::move(network))) {}

// closed_ is true after a close and after a failed open, so the link is closed at most once for
// each successful open.
HermesDevice::~HermesDevice()
{
    if (!closed_)
        link_->close(channel_);
}

int HermesDevice::open(int channel, const char *args)
{
    // Remembered because close and the destructor are given no channel.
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
// The sample limit is not used by this driver, here and in the transmit counterpart.
int HermesDevice::start_rx_stream(int channel, int) { return link_->start_rx_stream(channel); }
int HermesDevice::start_tx_stream(int channel, int) { return link_->start_tx_stream(channel); }
int HermesDevice::stop_rx_stream(int channel) { return link_->stop_rx_stream(channel); }
int HermesDevice::gpio_config(int channel) { return link_->gpio_config(channel); }
int HermesDevice::gpio_write(int channel, int value) { return link_->gpio_write(channel, value); }
int HermesDevice::set_channel_mode(int channel, int mode) { return link_->set_channel_mode(channel, mode); }
int HermesDevice::get_temperature(int channel, double *celsius) { return link_->get_temperature(channel, celsius); }
bool HermesDevice::radio_lost(int channel) const { return link_->lost(channel); }
sdrio_damage HermesDevice::stream_damage(int channel) const { return link_->stream_damage(channel); }
sdrio_stops HermesDevice::stream_stops(int channel) const { return link_->stream_stops(channel); }

hermes_statistics HermesDevice::statistics() const
{
    hermes_statistics out{};
    link_->get_statistics(&out);
    return out;
}

std::string HermesDevice::open_error() const { return link_->open_error; }

// False after a close even if the thread was detached and still runs, because end_workers empties
// the slot. The same holds for the transmit side.
bool HermesDevice::has_rx_worker() const { return link_->rx_worker != nullptr; }
bool HermesDevice::has_tx_worker() const { return link_->tx_worker != nullptr; }

// The empty network means broadcast discovery, or the address in the arguments, over the system's
// sockets.
SdrioOpened open_hermes_device(int channel, const char *args) { return open_hermes_device(channel, args, {}); }

// A device whose open failed is passed to sdrio_opened as well, together with its status and
// reason.
SdrioOpened open_hermes_device(int channel, const char *args, const HermesNetwork &network)
{
    auto device = std::make_unique<HermesDevice>(network);
    const int status = device->open(channel, args);
    // Copied out first, as the device itself is moved away in the next statement.
    std::string why = device->open_error();
    return sdrio_opened(status, std::move(device), std::move(why));
}
