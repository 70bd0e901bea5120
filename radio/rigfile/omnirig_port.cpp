#include "radio/rigfile/omnirig_port.h"

#include "core/settings.h"
#include "platform/serial/serial_open_failure.h"
#include "platform/serial/serial_port_name.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSerialPort>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QSerialPort> omnirig_port;
int port_com = 0;  // of the last open
std::atomic<qint64> dropped_bytes{0};
QString write_gone;  // why a write found the line gone; on the port's thread

// A write that fails for one of these found no line behind the port.
bool is_gone_errno(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE || error == EBADF;
}

// Set where the radio opens and closes, read by the window on its thread.
std::mutex failure_mutex;
SerialOpenFailure port_failure;

void set_port_failure(const SerialOpenFailure &failure)
{
    const std::lock_guard lock(failure_mutex);
    port_failure = failure;
}

QSerialPort::DataBits data_bits(int index)
{
    return index == 0 ? QSerialPort::Data7 : QSerialPort::Data8;
}

QSerialPort::Parity parity(int index)
{
    switch (index) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits stop_bits(int index)
{
    switch (index) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl flow_control(int index)
{
    switch (index) {
    case 1: return QSerialPort::HardwareControl;
    case 2: return QSerialPort::SoftwareControl;
    default: return QSerialPort::NoFlowControl;
    }
}

} // namespace

int serial_baud_rates(int index)
{
    static const int rates[] = {1200, 2400, 4800, 9600, 9600, 19200, 38400, 57600};
    return index >= 0 && index < int(std::size(rates)) ? rates[index] : 9600;
}

int OpenOmniRigPort()
{
    return omnirig_port_open(cat_options.Serial);
}

int omnirig_port_open(const SerialPortSettings &serial)
{
    port_com = serial.Port + 1;
    // One port per engine: a second open replaces (and closes) the first.
    omnirig_port = std::make_unique<QSerialPort>();
    omnirig_port->setPortName(serial_port_system_name(serial_port_com_name(serial.Port)));
    omnirig_port->setBaudRate(serial_baud_rates(serial.BaudRate), QSerialPort::AllDirections);
    omnirig_port->setDataBits(data_bits(serial.DataBits));
    omnirig_port->setParity(parity(serial.Parity));
    omnirig_port->setStopBits(stop_bits(serial.StopBits));
    omnirig_port->setFlowControl(flow_control(serial.FlowControl));
    write_gone.clear();
    SerialOpenFailure failure;
    const bool opened = serial_port_open(*omnirig_port, serial.Port + 1, failure);
    // Told once per change: the rig-control thread tries a missing port again.
    if (opened)
        qDebug("Omnirig port COM%d opened successfully", serial.Port + 1);
    else if (failure != omnirig_port_failure())
        qDebug("OmniRig port COM%d could not be opened: %s", failure.com, qPrintable(failure.reason));
    set_port_failure(failure);  // no failure once it opened
    return 0;
}

SerialOpenFailure omnirig_port_failure()
{
    const std::lock_guard lock(failure_mutex);
    return port_failure;
}

// The radio may be closed on a thread of its own: the port, whose notifiers
// belong to the thread that opened it, is then deleted on that thread. What
// the rig has not taken yet is dropped first, so the close never waits for a
// line that does not drain.
int CloseOmniRigPort()
{
    set_port_failure({});
    if (!omnirig_port)
        return 0;
    if (omnirig_port->isOpen())
        omnirig_port->clear(QSerialPort::Output);
    if (omnirig_port->thread() == QThread::currentThread())
        omnirig_port.reset();
    else
        omnirig_port.release()->deleteLater();
    return 0;
}

// Written on the descriptor itself, so a failure is told with this write's
// own error; a line that takes nothing is waited on up to the reply bound.
void omnirig_port_send(const uint8_t *bytes, int length)
{
    if (!omnirig_port || !omnirig_port->isOpen())
        return;
    const int fd = int(omnirig_port->handle());
    const QDeadlineTimer deadline(kOmniRigReplyBoundMs);
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::write(fd, bytes + sent, size_t(length - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            const int error = errno;
            if (is_gone_errno(error))
                write_gone = QString::fromLocal8Bit(std::strerror(error));
            else
                qWarning("OmniRig port COM%d: a write failed: %s", port_com, std::strerror(error));
            return;
        }
        pollfd out{fd, POLLOUT, 0};
        if (deadline.hasExpired() || ::poll(&out, 1, int(deadline.remainingTime())) <= 0) {
            qWarning("OmniRig port COM%d takes no more output; %d of %d bytes not sent", port_com, length - sent,
                     length);
            return;
        }
    }
}

void omnirig_port_clear_input()
{
    if (!omnirig_port || !omnirig_port->isOpen())
        return;
    omnirig_port_drain(nullptr);
    // What waits in the line is read out, not flushed: a flush of a pseudo-
    // terminal's input does not always wake its writer, which then stalls.
    // Only what is there now: a rig sending without end would hold us here.
    const int fd = int(omnirig_port->handle());
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0)
        return;
    char chunk[512];
    while (queued > 0) {
        const ssize_t n = ::read(fd, chunk, std::min<size_t>(sizeof chunk, size_t(queued)));
        if (n <= 0)
            break;
        queued -= int(n);
        dropped_bytes += n;
    }
}

// Called whenever data came: the port's buffer never holds more than what
// Qt reads from the line at once. (Qt's own read-buffer limit is not used:
// once full, it switches reading off and does not always switch it on
// again, and replies then wait in the line unread.)
void omnirig_port_drain(OmniRigReplyReader *reader, bool (*unasked)(const OmniRigReplyReader &))
{
    if (!omnirig_port || !omnirig_port->isOpen())
        return;
    char chunk[512];
    qint64 dropped = 0;
    for (;;) {
        const qint64 n = omnirig_port->read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        qint64 used = 0;
        while (reader && used < n && !reader->done()) {
            reader->take(uint8_t(chunk[used++]));
            if (reader->done() && unasked && unasked(*reader)) {
                dropped += reader->count();
                reader->restart();
            }
        }
        dropped += n - used;
    }
    dropped_bytes += dropped;
}

qint64 omnirig_port_dropped()
{
    return dropped_bytes;
}

QString omnirig_port_gone_reason()
{
    if (!omnirig_port || !omnirig_port->isOpen())
        return QStringLiteral("the port closed");
    if (!write_gone.isEmpty())
        return write_gone;
    pollfd line{int(omnirig_port->handle()), POLLIN, 0};
    if (::poll(&line, 1, 0) < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (line.revents & POLLNVAL)
        return QStringLiteral("its descriptor is no longer valid");
    if (line.revents & POLLHUP)
        return QStringLiteral("the line hung up");
    if (line.revents & POLLERR)
        return QStringLiteral("the line reports an error");
    return {};
}

OmniRigReplyReader::OmniRigReplyReader(const OmniRigCommand &command, uint8_t *reply)
    : command_(command), reply_(reply), fixed_(command.reply_size > 0),
      wanted_(fixed_ ? qMin(command.reply_size, kOmniRigReplySize) : kOmniRigReplySize)
{
}

void OmniRigReplyReader::restart()
{
    std::memset(reply_, 0, kOmniRigReplySize);
    count_ = 0;
    ended_ = false;
}

bool OmniRigReplyReader::take(uint8_t byte)
{
    if (done())
        return true;
    reply_[count_++] = byte;
    if (!fixed_ && byte == command_.end_byte)
        ended_ = true;
    return done();
}

int omnirig_port_read_reply(const OmniRigCommand &command, uint8_t *reply, bool &complete)
{
    OmniRigReplyReader reader(command, reply);
    complete = false;
    // A port that failed to open can deliver nothing: no waiting on it.
    if (!omnirig_port || !omnirig_port->isOpen() || !reader.expects())
        return 0;
    const QDeadlineTimer deadline(kOmniRigReplyBoundMs);
    while (!reader.done()) {
        if (omnirig_port->bytesAvailable() == 0
            && !omnirig_port->waitForReadyRead(int(deadline.remainingTime())))
            break;  // the bound passed, or the port failed
        omnirig_port_drain(&reader);
    }
    complete = reader.complete();
    return reader.count();
}

QSerialPort *omnirig_port_device()
{
    return omnirig_port && omnirig_port->isOpen() ? omnirig_port.get() : nullptr;
}

int omnirig_port_com()
{
    return port_com;
}
