#include "tests/peers/rig_sim/rig_sim.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QElapsedTimer>
#include <map>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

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
    if (hex.size() % 2 || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(hex).hasMatch())
        return false;
    bytes = QByteArray::fromHex(hex.toLatin1());
    return true;
}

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
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const int arrow = line.indexOf(QStringLiteral("->"));
        RigExchange exchange;
        if (arrow < 0 || !parse_side(line.left(arrow), exchange.expect) || exchange.expect.isEmpty()
            || !parse_side(line.mid(arrow + 2), exchange.reply)) {
            error = QStringLiteral("line %1: %2").arg(number).arg(line);
            return false;
        }
        script.append(exchange);
    }
    return true;
}

RigSim::RigSim(QList<RigExchange> script, RigReplyPace pace) : script_(std::move(script)), pace_(pace) {}

RigSim::~RigSim()
{
    stop();
}

bool RigSim::start(const QString &link_path)
{
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    device_path_ = QString::fromLocal8Bit(ttyname(slave_));
    link_path_ = link_path;
    QFile::remove(link_path_);
    if (!QFile::link(device_path_, link_path_)) {
        std::fprintf(stderr, "rig_sim: cannot link %s\n", qPrintable(link_path_));
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void RigSim::stop()
{
    stopping_ = true;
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
    while (received().size() < bytes && timer.elapsed() < timeout_ms)
        QThread::msleep(1);
    return received();
}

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

void RigSim::run()
{
    std::string pending;
    while (!stopping_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN))
            continue;
        char chunk[256];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            received_.append(chunk, n);
        }
        pending.append(chunk, n);
        answer(pending);
    }
}

// Answers every whole expected command at the front of `pending`; bytes that
// cannot start the next expected command count as one mismatch and are dropped.
void RigSim::answer(std::string &pending)
{
    while (!pending.empty()) {
        if (next_ >= script_.size()) {
            ++mismatches_;
            pending.clear();
            return;
        }
        const QByteArray &expect = script_[next_].expect;
        const size_t common = std::min(pending.size(), size_t(expect.size()));
        if (!matches(pending, expect, common)) {
            ++mismatches_;
            pending.clear();
            return;
        }
        if (pending.size() < size_t(expect.size()))
            return;
        pending.erase(0, expect.size());
        if (!silent_)
            send(script_[next_].reply);
        ++next_;
        ++answered_;
    }
}

void RigSim::send(const QByteArray &reply)
{
    if (pace_ == RigReplyPace::Burst) {
        if (!reply.isEmpty() && ::write(master_, reply.constData(), reply.size()) < 0)
            std::perror("rig_sim write");
        return;
    }
    for (char byte : reply) {
        if (::write(master_, &byte, 1) < 0)
            std::perror("rig_sim write");
        QThread::msleep(1);
    }
}
