/*
 * Plays the radio's side of a serial line by working through a script in order. start() opens the
 * pseudo-terminal and gives its master end to a thread, where run() reads commands, answer()
 * checks them against the next exchange and queues the reply with its due time, and send_due()
 * writes what has come due. The queue and the script position belong to that thread alone, while
 * callers steer and watch it through atomics and fields under mutex_. stop() joins the thread
 * before closing the descriptors.
 */
#include "tests/peers/rig_sim/rig_sim.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// An empty side gives no bytes and still succeeds; the caller decides whether that is allowed.
// Text in parentheses is taken as it stands, inner spaces included, while "FEFE.E0" loses its dots
// and becomes the three bytes FE FE E0.
bool parse_side(const QString &side, QByteArray &bytes)
{
    const QString text = side.trimmed();
    if (text.isEmpty()) {
        bytes.clear();
        return true;
    }
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        bytes = text.mid(1, text.size() - 2).toLatin1();
        return true;
    }
    QString hex = text;
    hex.remove(u'.');
    // Checked beforehand because fromHex() skips characters that are not hex digits instead of
    // failing, which would turn a typing error into a different command.
    if (hex.size() % 2 || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(hex).hasMatch())
        return false;
    bytes = QByteArray::fromHex(hex.toLatin1());
    return true;
}

// The B constants are codes that need not equal the rate they name, so a rate is found by looking
// up its code here.
const std::map<int, speed_t> &known_rates()
{
    static const std::map<int, speed_t> rates = {
        {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    return rates;
}

// The bytes agree, a "?" of the expected command taking any byte.
bool matches(const std::string &pending, const QByteArray &expect, size_t count)
{
    // The caller passes the shorter of the two lengths as count, so neither index runs past its
    // end and a half-received command is judged by the bytes it has.
    for (size_t i = 0; i < count; ++i)
        if (expect[qsizetype(i)] != '?' && expect[qsizetype(i)] != pending[i])
            return false;
    return true;
}

} // namespace

bool rig_sim_parse_script(const QString &text, QList<RigExchange> &script, QString &error)
{
    script.clear();
    int number = 0;
    for (const QString &raw : text.split(u'\n')) {
        // Blank and comment lines count too, so the number in the error is the line's number in
        // the script.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const int arrow = line.indexOf(QStringLiteral("->"));
        RigExchange exchange;
        // The first "->" splits the line. An empty command is refused because it would match
        // without using up a byte, whereas an empty reply is a valid way to keep silent.
        if (arrow < 0 || !parse_side(line.left(arrow), exchange.expect) || exchange.expect.isEmpty()
            || !parse_side(line.mid(arrow + 2), exchange.reply)) {
            error = QStringLiteral("line %1: %2").arg(number).arg(line);
            return false;
        }
        script.append(exchange);
    }
    return true;
}

QByteArray rig_sim_garbage(unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes with each
    // library. The raw output is cut to its low byte rather than passed through a distribution,
    // whose results may differ.
    std::mt19937 random(seed);
    QByteArray bytes(4096, '\0');
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

RigSim::RigSim(QList<RigExchange> script, RigReplyPace pace) : script_(std::move(script)), pace_(pace) {}

RigSim::~RigSim()
{
    stop();
}

bool RigSim::start(const QString &link_path)
{
    // The slave end stays open here as well: on Linux, reads from the master fail once no one
    // holds the slave, which would happen whenever the program closes its port. baud_rate() also
    // reads the settings through it.
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    // Without raw mode the terminal would echo the replies back to the rig as if they were
    // commands, translate line ends and hold input until a newline.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // Floods write what the line takes and go on reading the commands.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    device_path_ = QString::fromLocal8Bit(ttyname(slave_));
    link_path_ = link_path;
    // A link left by an earlier run would make QFile::link() fail, since it does not overwrite.
    QFile::remove(link_path_);
    if (!QFile::link(device_path_, link_path_)) {
        std::fprintf(stderr, "rig_sim: cannot link %s\n", qPrintable(link_path_));
        return false;
    }
    // Started last, because run() uses the master descriptor without a lock.
    thread_ = std::thread([this] { run(); });
    return true;
}

void RigSim::stop()
{
    stopping_ = true;
    // Joined before the descriptors are closed, so the thread cannot touch a closed or reused
    // number. The reset values below let the destructor call this again after an explicit stop().
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
    if (!link_path_.isEmpty())
        QFile::remove(link_path_);
    link_path_.clear();
}

QByteArray RigSim::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QByteArray RigSim::wait_received(int bytes, int timeout_ms) const
{
    QElapsedTimer timer;
    timer.start();
    // Polls once a millisecond. After a timeout the result may be shorter than asked, so callers
    // must check its size.
    while (received().size() < bytes && timer.elapsed() < timeout_ms)
        QThread::msleep(1);
    return received();
}

// Both ends share one set of terminal settings, so the rate the program chose can be read here.
// Gives -1 when the settings cannot be read, as before start(), and 0 for a rate missing from the
// table.
int RigSim::baud_rate() const
{
    termios settings{};
    if (tcgetattr(slave_, &settings) != 0)
        return -1;
    const speed_t speed = cfgetispeed(&settings);
    for (const auto &[rate, code] : known_rates())
        if (code == speed)
            return rate;
    return 0;
}

void RigSim::set_flood(const QByteArray &chunk)
{
    std::lock_guard lock(mutex_);
    flood_ = chunk;
}

void RigSim::set_unasked(const QByteArray &frame, int interval_ms)
{
    std::lock_guard lock(mutex_);
    unasked_ = frame;
    unasked_interval_ms_ = interval_ms;
}

int RigSim::ms_to_next_due() const
{
    // The wait is capped at 10 ms so that run() soon notices a stop, a new flood or a new unasked
    // frame set from another thread.
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(10);
    if (!due_.empty())
        next = std::min(next, due_.front().at);
    {
        std::lock_guard lock(mutex_);
        if (!unasked_.isEmpty())
            next = std::min(next, next_unasked_);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Never below 0 for a reply already overdue, because a negative timeout would make poll() wait
    // without end.
    return int(std::clamp<long long>(ms, 0, 10));
}

void RigSim::send_due()
{
    const Clock::time_point now = Clock::now();
    // Only the front is checked, so replies keep the order of their commands even if the delay was
    // shortened between two of them.
    while (!due_.empty() && due_.front().at <= now) {
        send(due_.front().reply);
        due_.pop_front();
    }
    QByteArray frame;
    {
        std::lock_guard lock(mutex_);
        if (unasked_.isEmpty() || now < next_unasked_)
            return;
        frame = unasked_;
        // Counted from now and not from the missed time, so a late turn of the loop sends one
        // frame and no burst to catch up.
        next_unasked_ = now + std::chrono::milliseconds(unasked_interval_ms_);
    }
    sent_unasked_ += write_some(frame.constData(), frame.size());
}

void RigSim::run()
{
    // Kept across reads, since a command may arrive in pieces.
    std::string pending;
    while (!stopping_) {
        bool flooding;
        {
            std::lock_guard lock(mutex_);
            flooding = !flood_.isEmpty();
        }
        // Room to write is asked about only during a flood: an idle line nearly always has room,
        // and poll() would return at once and spin.
        pollfd fd{master_, short(POLLIN | (flooding ? POLLOUT : 0)), 0};
        const int ready = poll(&fd, 1, ms_to_next_due());
        if (ready > 0 && (fd.revents & POLLOUT)) {
            // Under the lock: once set_flood() ends a flood, none of it is still on its way.
            std::lock_guard lock(mutex_);
            sent_unasked_ += write_some(flood_.constData(), flood_.size());
        }
        if (ready > 0 && (fd.revents & POLLIN)) {
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) {
                {
                    std::lock_guard lock(mutex_);
                    received_.append(chunk, n);
                }
                pending.append(chunk, n);
                answer(pending);
            }
        }
        send_due();
    }
}

// Answers every whole expected command at the front of `pending`; bytes that
// cannot start the next expected command count as one mismatch and are dropped.
void RigSim::answer(std::string &pending)
{
    // With "FA;" and "IF;" expected, "FA;I" answers the first and leaves "I" waiting for the rest
    // of the second.
    while (!pending.empty()) {
        if (next_ >= script_.size()) {
            ++mismatches_;
            pending.clear();
            return;
        }
        const QByteArray &expect = script_[next_].expect;
        const size_t common = std::min(pending.size(), size_t(expect.size()));
        if (!matches(pending, expect, common)) {
            // The script position stays, so the rig goes on expecting the same command after a
            // mismatch.
            ++mismatches_;
            pending.clear();
            return;
        }
        if (pending.size() < size_t(expect.size()))
            return;
        const QByteArray command(pending.data(), expect.size());
        pending.erase(0, expect.size());
        // Even a silent rig moves on to the next exchange and counts the command as answered.
        if (!silent_)
            due_.push_back({Clock::now() + std::chrono::milliseconds(delay_ms_), echo_ ? command : script_[next_].reply});
        ++next_;
        ++answered_;
    }
}

long long RigSim::write_some(const char *bytes, long long length)
{
    const ssize_t n = ::write(master_, bytes, size_t(length));
    // A full line is normal on this non-blocking descriptor and gives 0; other errors are printed
    // and give 0 too.
    if (n < 0 && errno != EAGAIN)
        std::perror("rig_sim write");
    return n > 0 ? n : 0;
}

// A reply goes out whole: the line is waited on while it is full.
void RigSim::send(const QByteArray &reply)
{
    const int step = pace_ == RigReplyPace::Burst ? int(reply.size()) : 1;
    for (int at = 0; at < reply.size() && !stopping_;) {
        const long long n = write_some(reply.constData() + at, std::min<qsizetype>(step, reply.size() - at));
        at += int(n);
        if (n == 0) {
            // Waits at most 10 ms at a time so that the loop sees stopping_ even when nobody reads
            // the port.
            pollfd fd{master_, POLLOUT, 0};
            poll(&fd, 1, 10);
        } else if (pace_ == RigReplyPace::BytePerByte) {
            QThread::msleep(1);
        }
    }
}
