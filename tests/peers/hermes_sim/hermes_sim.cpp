#include "tests/peers/hermes_sim/hermes_sim.h"
#include "tests/support/thread_cpu.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace hermes_sim {

namespace {

constexpr int kFrame = 1032;
constexpr int kSamplesPerFrame = 72;  // per receiver: 2 areas x 36 groups
constexpr int kGroupBytes = 14;
constexpr size_t kMaxRecords = 200000;
constexpr double kFullScale = 8388607.0;
constexpr int kRates[4] = {48000, 96000, 192000, 384000};
constexpr double kPreampDb = 20.0;
constexpr int kAreas[2] = {16, 528};  // each subframe's samples, after its sync and C0..C4
// The noise of a frame is read from a table of Gaussian values at a random
// place: as white as drawing each value, at a fraction of the cost.
constexpr int kNoiseTable = 1 << 16;
// The loud signal: a carrier at -4.4 dBFS 20 kHz above the offset, and an FM
// broadcast carrier 6 dB below it at the offset, so their sum peaks at 0.9.
constexpr double kLoudAmplitude = 0.6;
constexpr double kLoudFmShare = 0.5;
constexpr double kLoudCarrierStepHz = 20000.0;
constexpr double kLoudDeviationHz = 75000.0;
constexpr int kNoisePerFrame = kSamplesPerFrame * 4;  // two receivers, I and Q

// Zero mean and unit variance exactly, with room to read a frame's values
// past the end.
const std::vector<float> &noise_table()
{
    static const std::vector<float> table = [] {
        std::mt19937 source(28);
        std::normal_distribution<double> normal;
        std::vector<double> values(kNoiseTable);
        double sum = 0.0, squares = 0.0;
        for (double &v : values) {
            v = normal(source);
            sum += v;
        }
        const double mean = sum / kNoiseTable;
        for (double &v : values)
            squares += (v - mean) * (v - mean);
        const double rms = std::sqrt(squares / kNoiseTable);
        std::vector<float> out(kNoiseTable + kNoisePerFrame);
        for (int k = 0; k < int(out.size()); ++k)
            out[k] = float((values[k % kNoiseTable] - mean) / rms);
        return out;
    }();
    return table;
}

// A sample as the radio's 24 bits carry it, rounded half away from zero.
int32_t quantized(double value)
{
    value = std::clamp(value, -kFullScale, kFullScale);
    return value >= 0.0 ? int32_t(value + 0.5) : -int32_t(0.5 - value);
}

// A step attenuator's register bits 0-4, when its enable bit 0x20 is set.
int step_attenuator_db(uint8_t bits)
{
    return (bits & 0x20) ? bits & 0x1F : -1;
}

void put24(uint8_t *p, int32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

double monotonic_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TxFrame decode_tx(const uint8_t *d, double at)
{
    TxFrame f{};
    f.at_seconds = at;
    f.sequence = get32(d + 4);
    for (int s = 0; s < 2; ++s) {
        const uint8_t *sub = d + 8 + 512 * s;
        f.c0[s] = sub[3];
        f.value[s] = get32(sub + 4);
        for (int n = 0; n < 63; ++n) {
            const uint8_t *sample = sub + 8 + 8 * n;  // left, right, then Q, I
            f.q[63 * s + n] = int16_t(sample[4] << 8 | sample[5]);
            f.i[63 * s + n] = int16_t(sample[6] << 8 | sample[7]);
        }
    }
    return f;
}

bool loopback(const std::string &address, in_addr *out)
{
    return inet_pton(AF_INET, address.c_str(), out) == 1 && (ntohl(out->s_addr) >> 24) == 127;
}

}  // namespace

int32_t count_value(uint64_t n, int receiver, bool q)
{
    const int32_t v = int32_t((n + uint64_t(receiver) * 0x30000 + (q ? 0x18000 : 0)) % (1u << 20));
    return q ? -v : v;
}

Radio::Radio(Options options) : options_(std::move(options)), rate_(options_.rate) {}

Radio::~Radio() { stop(); }

bool Radio::start(std::string *error)
{
    in_addr address{};
    if (!loopback(options_.address, &address)) {
        if (error)
            *error = "the simulated radio binds only to a loopback address (127.x.x.x)";
        return false;
    }
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int buffer = 4 << 20;
    setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    timeval tv{0, 50000};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in bind_to{};
    bind_to.sin_family = AF_INET;
    bind_to.sin_port = htons(options_.port);
    bind_to.sin_addr = address;
    if (::bind(socket_, reinterpret_cast<sockaddr *>(&bind_to), sizeof bind_to) != 0) {
        if (error)
            *error = std::string("cannot bind ") + options_.address + ": " + std::strerror(errno);
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    running_ = true;
    receiver_ = std::thread([this] { receive_loop(); });
    streamer_ = std::thread([this] { stream_loop(); });
    return true;
}

void Radio::stop()
{
    running_ = false;
    if (receiver_.joinable())
        receiver_.join();
    if (streamer_.joinable())
        streamer_.join();
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

double Radio::cpu_seconds() { return thread_cpu_seconds(receiver_) + thread_cpu_seconds(streamer_); }

void Radio::set_fault(Fault fault, int every_frames)
{
    fault_every_ = every_frames > 0 ? every_frames : 1;
    fault_ = fault;
}

std::vector<Received> Radio::received() const
{
    std::lock_guard lock(records_mutex_);
    return received_;
}

std::vector<TxFrame> Radio::tx_frames() const
{
    std::lock_guard lock(records_mutex_);
    return tx_frames_;
}

size_t Radio::tx_frame_count() const
{
    std::lock_guard lock(records_mutex_);
    return tx_frames_.size();
}

void Radio::clear_records()
{
    std::lock_guard lock(records_mutex_);
    received_.clear();
    tx_frames_.clear();
}

sockaddr_in Radio::host() const
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(host_port_);
    to.sin_addr.s_addr = host_ip_;
    return to;
}

void Radio::send_raw(const std::vector<uint8_t> &bytes)
{
    const sockaddr_in to = host();
    ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

void Radio::receive_loop()
{
    pthread_setname_np(pthread_self(), "sim_receive");
    constexpr int kBatch = 16;
    constexpr int kRoom = 2048;
    std::vector<uint8_t> data(size_t(kBatch) * kRoom);
    sockaddr_in from[kBatch];
    iovec parts[kBatch];
    mmsghdr messages[kBatch];
    while (running_) {
        // Streaming, the host's frames are taken off the socket every 5 ms
        // instead of waking this thread at each: a real radio takes them off
        // the wire without the host's processor, which wakes the thread of
        // a socket's waiting reader at its send.
        const bool streaming = streaming_;
        for (int k = 0; k < kBatch; ++k) {
            parts[k] = {data.data() + size_t(k) * kRoom, size_t(kRoom)};
            messages[k] = {};
            messages[k].msg_hdr.msg_name = &from[k];
            messages[k].msg_hdr.msg_namelen = sizeof from[k];
            messages[k].msg_hdr.msg_iov = &parts[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        // MSG_TRUNC: each length is the datagram's own, as recvfrom gives it.
        const int n = ::recvmmsg(socket_, messages, streaming ? kBatch : 1,
                                 MSG_TRUNC | (streaming ? MSG_DONTWAIT : 0), nullptr);
        for (int k = 0; k < n; ++k)
            handle(data.data() + size_t(k) * kRoom, int(std::min<unsigned>(messages[k].msg_len, kRoom)), from[k]);
        if (streaming && n < kBatch)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Radio::handle(const uint8_t *data, int length, const sockaddr_in &from)
{
    {
        const double at = monotonic_seconds();
        std::lock_guard lock(records_mutex_);
        if (options_.record && received_.size() < kMaxRecords)
            received_.push_back({length, std::vector<uint8_t>(data, data + length), ntohs(from.sin_port), at});
        if (length == kFrame && data[0] == 0xEF && data[1] == 0xFE && data[2] == 0x01) {
            const TxFrame f = decode_tx(data, at);
            ++host_frames_;
            if (options_.record && tx_frames_.size() < kMaxRecords)
                tx_frames_.push_back(f);
            for (int k = 0; k < 2; ++k) {
                registers_[(f.c0[k] >> 1) & 63] = f.value[k];
                seen_[(f.c0[k] >> 1) & 63] = true;
            }
            keyed_ = (f.c0[1] & 1) != 0;
        }
    }
    if (length < 4 || data[0] != 0xEF || data[1] != 0xFE)
        return;
    if (length == 63 && data[2] == 0x02) {
        discovery_port_ = ntohs(from.sin_port);
        if (++discovery_requests_ <= options_.unanswered_discoveries || !options_.answer_discovery)
            return;
        // Like a real radio it answers busy while it streams to a host.
        const uint8_t state = streaming_ ? uint8_t(0x03) : options_.reply_type;
        uint8_t reply[60] = {0xEF, 0xFE, state, 0x02, 0x00, 0x00, 0x00, 0x00, options_.mac_last};
        reply[9] = options_.code_version;
        reply[10] = options_.board_type;
        reply[19] = 1;  // two receivers
        ::sendto(socket_, reply, sizeof reply, 0, reinterpret_cast<const sockaddr *>(&from), sizeof from);
    } else if (length == 64 && data[2] == 0x04) {
        if (options_.reply_type == 0x03)
            return;  // busy with another host: no START from us
        if (data[3] & 0x01) {
            last_host_frame_ = monotonic_seconds();
            host_ip_ = from.sin_addr.s_addr;
            host_port_ = ntohs(from.sin_port);
            ++stream_epoch_;
            ++starts_;
            streaming_ = true;
        } else {
            ++stops_;
            streaming_ = false;
        }
    } else if (length == kFrame && data[2] == 0x01 && data[3] == 0x02) {
        last_host_frame_ = monotonic_seconds();
        rate_ = kRates[data[12] & 0x03];  // the SET_CONFIG block of every frame
        if ((data[523] & 0xFE) == 0x1C)
            adc_assigned_ = true;
    }
}

double Radio::signal_gain(int receiver) const
{
    const FrontEnd f = front_end();
    // Receiver 2 is on ADC2 once ADC_ASSIGN says so; else both are on ADC1.
    if (receiver == 1 && ((register_value(0x1C) >> 24) & 0x0C) == 0x04) {
        const bool preamp = (register_value(0x14) >> 24) & 0x02;
        const int step = std::max(step_attenuator_db(uint8_t(register_value(0x16) >> 24)), 0);
        return std::pow(10.0, ((preamp ? kPreampDb : 0.0) - step) / 20.0);
    }
    const double db = (f.preamp ? kPreampDb : 0.0) - f.alex_attenuator_db - std::max(f.step_attenuator_db, 0);
    return std::pow(10.0, db / 20.0);
}

struct Radio::Round {
    int rate = 48000;
    bool assigned = false;
    bool tone = false;           // a tone or the loud signal
    bool loud = false;
    double amplitude[2] = {};    // in steps of the 24 bits
    double step[2][2] = {};      // cos and sin of the tone's turn per sample
    double noise_sigma = 0.0;    // per component, in steps
};

// The datagrams of one wake-up, in order, sent with one call per kMax.
class Radio::Outgoing {
public:
    static constexpr int kMax = 64;
    static constexpr int kRoom = 1100;

    // Whether two more datagrams (a frame and an injected one) fit.
    bool has_room() const { return count_ + 2 <= kMax; }
    // Room for the next datagram of `length` bytes, zeroed.
    uint8_t *add(int length)
    {
        uint8_t *d = data_[count_];
        std::memset(d, 0, kRoom);
        lengths_[count_++] = length;
        return d;
    }
    void flush(Radio &radio)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(radio.host_port_);
        to.sin_addr.s_addr = radio.host_ip_;
        mmsghdr messages[kMax] = {};
        iovec parts[kMax];
        for (int k = 0; k < count_; ++k) {
            parts[k] = {data_[k], size_t(lengths_[k])};
            messages[k].msg_hdr.msg_name = &to;
            messages[k].msg_hdr.msg_namelen = sizeof to;
            messages[k].msg_hdr.msg_iov = &parts[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        // A send that fails drops the rest, as a lost datagram on the wire.
        for (int sent = 0; sent < count_;) {
            const int n = ::sendmmsg(radio.socket_, messages + sent, unsigned(count_ - sent), 0);
            if (n <= 0)
                break;
            sent += n;
        }
        count_ = 0;
    }

private:
    uint8_t data_[kMax][kRoom];
    int lengths_[kMax] = {};
    int count_ = 0;
};

Radio::Round Radio::round_signal() const
{
    Round round;
    round.rate = rate_;
    round.assigned = adc_assigned_;
    round.tone = round.assigned && options_.signal != Signal::Count;
    round.loud = options_.signal == Signal::Loud;
    if (!round.tone)
        return round;
    for (int r = 0; r < 2; ++r) {
        round.amplitude[r] = (round.loud ? kLoudAmplitude : options_.amplitude) * signal_gain(r) * kFullScale;
        const double turn = 2.0 * M_PI * options_.tone_offset_hz[r] / round.rate;
        round.step[r][0] = std::cos(turn);
        round.step[r][1] = std::sin(turn);
    }
    round.noise_sigma = std::sqrt(std::pow(10.0, options_.noise_dbfs_per_hz / 10.0) * round.rate / 2.0) * kFullScale;
    return round;
}

void Radio::fill_samples(uint8_t *frame, uint64_t first_sample, const Round &round)
{
    if (round.tone) {
        // Each pair is Q first: a tone above the receiver frequency goes out
        // as cos, then -sin of its phase, which turns by a rotation from the
        // frame's first sample on.
        double c[2], s[2];
        for (int r = 0; r < 2; ++r) {
            const double cycles = std::fmod(options_.tone_offset_hz[r] * double(first_sample) / round.rate, 1.0);
            c[r] = std::cos(2.0 * M_PI * cycles);
            s[r] = std::sin(2.0 * M_PI * cycles);
        }
        const float *noise = noise_table().data() + noise_source_() % kNoiseTable;
        const double sigma = round.noise_sigma;
        for (int k = 0; k < kSamplesPerFrame; ++k, noise += 4) {
            uint8_t *group = frame + kAreas[k / 36] + kGroupBytes * (k % 36);
            for (int r = 0; r < 2; ++r) {
                const double a = round.amplitude[r];
                double q = a * c[r], i = -a * s[r];
                if (round.loud)
                    loud_sample(r, first_sample + uint64_t(k), round, q, i);
                put24(group + 6 * r, quantized(q + sigma * noise[2 * r]));
                put24(group + 6 * r + 3, quantized(i + sigma * noise[2 * r + 1]));
                const double next_c = c[r] * round.step[r][0] - s[r] * round.step[r][1];
                s[r] = s[r] * round.step[r][0] + c[r] * round.step[r][1];
                c[r] = next_c;
            }
        }
    } else if (round.assigned) {
        for (int k = 0; k < kSamplesPerFrame; ++k) {
            const uint64_t n = first_sample + uint64_t(k);
            uint8_t *group = frame + kAreas[k / 36] + kGroupBytes * (k % 36);
            for (int r = 0; r < 2; ++r) {
                put24(group + 6 * r, count_value(n, r, true));
                put24(group + 6 * r + 3, count_value(n, r, false));
            }
        }
    }
    // Zeros until the ADCs are assigned.
}

void Radio::loud_sample(int r, uint64_t n, const Round &round, double &q, double &i)
{
    // The broadcast's audio: three tones of a programme, 75 kHz at their peak.
    const double t = double(n % (uint64_t(round.rate) * 100)) / round.rate;
    const double audio = 0.45 * std::sin(2.0 * M_PI * 400.0 * t) + 0.35 * std::sin(2.0 * M_PI * 1100.0 * t)
                         + 0.2 * std::sin(2.0 * M_PI * 2700.0 * t);
    const double turn = 2.0 * M_PI * (options_.tone_offset_hz[r] + kLoudDeviationHz * audio) / round.rate;
    fm_phase_[r] = std::remainder(fm_phase_[r] + turn, 2.0 * M_PI);
    // The plain carrier is the tone, moved up by a turn of its own.
    const double up = 2.0 * M_PI * std::fmod(kLoudCarrierStepHz * double(n) / round.rate, 1.0);
    const double cq = q * std::cos(up) + i * std::sin(up), ci = i * std::cos(up) - q * std::sin(up);
    const double fm = kLoudFmShare * round.amplitude[r];
    q = cq + fm * std::cos(fm_phase_[r]);
    i = ci - fm * std::sin(fm_phase_[r]);
}

void Radio::build_frame(uint8_t *frame, uint32_t sequence, uint64_t first_sample, bool bad_sync, const Round &round)
{
    frame[0] = 0xEF;
    frame[1] = 0xFE;
    frame[2] = 0x01;
    frame[3] = 0x06;
    put32(frame + 4, sequence);
    for (int at : {8, 520})
        frame[at] = frame[at + 1] = frame[at + 2] = 0x7F;
    frame[11] = 0x08;  // AIN5, AIN1
    frame[12] = uint8_t(options_.ain5 >> 8);
    frame[13] = uint8_t(options_.ain5);
    frame[523] = 0x10;  // AIN2, AIN3; no PTT, DASH or DOT
    fill_samples(frame, first_sample, round);
    if (bad_sync)
        frame[520] = 0x00;
}

// Builds the `owed` frames of the stream, with the faults switched on, into
// the wake-up's batch.
void Radio::send_owed(uint64_t owed, uint32_t &sequence, uint64_t &sample, Outgoing &out)
{
    const Fault fault = fault_;
    const Round round = round_signal();
    uint64_t built = 0;  // counted as sent once they went
    for (uint64_t k = 0; k < owed && running_ && streaming_; ++k) {
        if (!out.has_room()) {
            out.flush(*this);
            frames_sent_ += std::exchange(built, 0);
        }
        const uint32_t every = uint32_t(fault_every_.load());
        const bool inject = fault != Fault::None && sequence % every == every - 1;
        // Injected datagrams carry samples far from the stream's own, so
        // a host that used one would show it.
        if (inject && fault == Fault::Short)
            build_frame(out.add(kFrame - 1), sequence, sample + 500000, false, round);
        else if (inject && fault == Fault::Long)
            build_frame(out.add(kFrame + 68), sequence, sample + 500000, false, round);
        else if (inject && fault == Fault::BadSync)
            build_frame(out.add(kFrame), sequence, sample + 500000, true, round);
        const bool jump = inject && fault == Fault::SequenceJump && sequence > 10;
        if (inject && fault == Fault::Gap)
            ++frames_skipped_;
        else
            build_frame(out.add(kFrame), jump ? sequence - 10 : sequence, sample, false, round);
        sample += kSamplesPerFrame;
        ++sequence;
        ++built;
    }
    out.flush(*this);
    frames_sent_ += built;
}

void Radio::stream_loop()
{
    pthread_setname_np(pthread_self(), "sim_stream");
    const auto out = std::make_unique<Outgoing>();
    using clock = std::chrono::steady_clock;
    uint64_t epoch = 0;
    uint64_t sample = 0;
    uint32_t sequence = 0;
    clock::time_point anchor;
    int anchor_rate = 0;
    uint64_t sent = 0;
    bool anchored = false;
    while (running_) {
        const Fault fault = fault_;
        if (streaming_ && monotonic_seconds() - last_host_frame_ > options_.watchdog_ms / 1000.0) {
            streaming_ = false;  // the watchdog: the host has gone
            ++watchdog_stops_;
        }
        if (!streaming_ || fault == Fault::Silence) {
            anchored = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (stream_epoch_ != epoch) {  // a new START begins a new stream
            epoch = stream_epoch_;
            sample = 0;
            sequence = 0;
            anchored = false;
        }
        const clock::time_point now = clock::now();
        // The pace counts from an anchor; a new rate or the end of a silence
        // re-anchors it, so no backlog goes out in a burst.
        if (!anchored || rate_ != anchor_rate) {
            anchor = now;
            anchor_rate = rate_;
            sent = 0;
            anchored = true;
        }
        const double seconds = std::chrono::duration<double>(now - anchor).count();
        const double frames_per_second = anchor_rate * options_.speed / kSamplesPerFrame;
        auto due = uint64_t(seconds * frames_per_second) + 1;
        // After a longer hold-up of this thread the stream goes on from now
        // instead of flooding the host (the samples stay contiguous).
        const auto max_burst = uint64_t(std::max(options_.catch_up_frames, 1));
        if (due > sent + max_burst) {
            anchor += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(double(due - sent - max_burst) / frames_per_second));
            frames_given_up_ += due - sent - max_burst;
            due = sent + max_burst;
        }
        if (due > sent) {
            send_owed(due - sent, sequence, sample, *out);
            sent = due;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

uint32_t Radio::register_value(uint8_t code) const
{
    std::lock_guard lock(records_mutex_);
    return registers_[(code >> 1) & 63];
}

bool Radio::keyed() const
{
    std::lock_guard lock(records_mutex_);
    return keyed_;
}

bool Radio::register_seen(uint8_t code) const
{
    std::lock_guard lock(records_mutex_);
    return seen_[(code >> 1) & 63];
}

FrontEnd Radio::front_end() const
{
    const uint32_t config = register_value(0x00);
    const uint32_t preamp = register_value(0x14);
    const uint32_t drive = register_value(0x12);
    FrontEnd f{};
    const uint8_t c3 = uint8_t(config >> 8);
    f.alex_attenuator_db = 10 * (c3 & 0x03);
    f.preamp = (c3 & 0x04) != 0;
    f.rx_input = (c3 >> 5) & 0x03;
    f.relay = int(config & 0x03);
    f.step_attenuator_db = (preamp & 0x20) ? int(preamp & 0x1F) : -1;
    f.drive_c2 = uint8_t(drive >> 16);
    f.high_pass = uint8_t(drive >> 8);
    f.low_pass = uint8_t(drive);
    return f;
}

}  // namespace hermes_sim
