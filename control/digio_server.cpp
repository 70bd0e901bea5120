// The CAT server loop and its serial port. The port is created, used and
// closed on the server's own thread: a QSerialPort belongs to the thread that
// made it, and each radio start runs a new server thread.
#include "control/digio.h"
#include "control/digio_commands.h"

#include "core/settings.h"
#include "core/worker.h"
#include "platform/serial/serial_open_failure.h"
#include "platform/serial/serial_port_name.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSerialPort>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 1000;       // longest single wait for data or idle sleep
// Replies waiting for a peer that reads nothing are held up to this, then dropped.
constexpr qint64 kMaxPendingWrite = 4096;

bool port_enabled()
{
    return digio_serial_settings().PortEnabled;
}

int port_number()
{
    return digio_serial_settings().Port + 1;
}

// Sleeps up to a second, ending at once when the worker is told to stop.
void idle(Worker *worker)
{
    worker->body_pause(kWaitMs);
}

// State of one server thread.
struct DigioSession {
    DigioClass *digio;
    Worker *worker;
    std::unique_ptr<QSerialPort> port;
    DigioCommandReader reader;
    QElapsedTimer trace_start;
    bool overflow_logged = false;
    // The peer read nothing for a second with the replies at their limit:
    // replies are dropped, without waiting, until it reads again.
    bool peer_stalled = false;
    long long replies_dropped = 0;
    int com = 0;  // the number of the port last opened, for the log lines
    SerialOpenFailure told{};  // the open failure the log and the window last heard of
    // One port read fills it from the start; commands are taken byte by byte.
    char input[kDigioInputBufferSize] = {};
    // Replies not yet taken by the line, oldest first.
    char output[kMaxPendingWrite] = {};
    int output_length = 0;
};

// The window hears of every close: a client gone while it had the radio
// keyed must not leave the transmitter on the air.
void close_port(DigioSession &s)
{
    if (s.port) {
        s.port->close();
        s.port.reset();
        qDebug("DIGIO port COM%d closed", s.com);
        emit s.digio->PortClosed();
    }
    s.output_length = 0;
    s.digio->port_open = false;
    s.digio->bytes_left = 0;
    s.digio->read_index = 0;
}

// The replies go to the port's descriptor directly, not through the port's
// own write buffer: that one is written only by the port's waits, which also
// read input and give up once the port's read buffer is full, so a client
// writing a burst while reading its replies lost them.
int port_fd(const DigioSession &s)
{
    return int(s.port->handle());
}

// Writes what the line takes now, without waiting. A write error drops what
// waits; a failing line is found by the next read.
void flush_output(DigioSession &s)
{
    while (s.output_length > 0) {
        const ssize_t n = ::write(port_fd(s), s.output, size_t(s.output_length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            s.output_length = 0;
        if (n <= 0)
            return;
        s.output_length -= int(n);
        std::memmove(s.output, s.output + n, size_t(s.output_length));
    }
}

// Waits up to `ms` for the line to take more; false when it took nothing.
bool wait_writable(DigioSession &s, int ms)
{
    pollfd p{port_fd(s), POLLOUT, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLOUT);
}

// Waits up to `ms` for input, writing the replies that wait meanwhile.
bool wait_for_input(DigioSession &s, int ms)
{
    QElapsedTimer waited;
    waited.start();
    flush_output(s);
    while (s.output_length > 0 && waited.elapsed() < ms) {
        pollfd p{port_fd(s), POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, int(ms - waited.elapsed())) <= 0 || (p.revents & ~POLLOUT))
            break;  // input, an error or the time is up: the port's wait tells which
        flush_output(s);
    }
    return s.port->waitForReadyRead(int(std::max<qint64>(0, ms - waited.elapsed())));
}

// A port that does not open is told once per change (another port or
// another reason), not at each retry, and told gone once it opens or is no
// longer wanted. The window hears of it by a queued signal.
void tell_open_result(DigioSession &s, const SerialOpenFailure &result)
{
    if (result == s.told)
        return;
    if (result.failed())
        qDebug("DIGIO port COM%d could not be opened: %s", result.com, qPrintable(result.reason));
    s.told = result;
    emit s.digio->PortFailureChanged(result.com, result.reason);
}

// One wait for data at most. False when nothing came or the port failed; a
// failed port is closed so the next pass reopens it, a second later.
bool fill_input(DigioSession &s)
{
    DigioClass *digio = s.digio;
    QSerialPort &port = *s.port;
    QElapsedTimer waited;
    waited.start();
    // Bytes the port took in while a reply was written are read before any
    // wait: the quiet gap that clears the parser comes after them, not before.
    if (port.bytesAvailable() == 0 && !wait_for_input(s, kWaitMs)) {
        const QSerialPort::SerialPortError error = port.error();
        // A line that reports "no data" without waiting is broken: treated as a
        // failure below, so the loop never spins on it.
        const bool timed_out = waited.elapsed() >= kWaitMs / 2;
        if (timed_out && (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)) {
            port.clearError();
            s.reader.reset();  // a partial command followed by silence is dropped
            digio->read_index = 0;
            return false;
        }
    }
    const qint64 n = port.read(s.input, kDigioInputBufferSize);
    if (n <= 0 || (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)) {
        qDebug("DIGIO port COM%d failed: %s", s.com, qPrintable(port.errorString()));
        close_port(s);
        idle(s.worker);
        return false;
    }
    digio->bytes_left = n;
    digio->read_index = 0;
    return true;
}

// Takes bytes until a command is complete or the buffered input is used up.
bool read_command(DigioSession &s)
{
    DigioClass *digio = s.digio;
    if (digio->bytes_left == 0 && !fill_input(s))
        return false;
    while (digio->bytes_left > 0) {
        const char c = s.input[digio->read_index++];
        --digio->bytes_left;
        const bool complete = s.reader.feed(c);
        if (s.reader.take_overflow() && !s.overflow_logged) {
            qDebug("DIGIO port COM%d: input of %d bytes without \";\" discarded", s.com,
                   kDigioCommandSize);
            s.overflow_logged = true;
        }
        // The ";" that ends over-long input is answered as an unknown command.
        if (complete || s.reader.take_overlong_end())
            return true;
    }
    return false;
}

// A peer that reads gets every reply, in order: the server waits while the
// replies before it go out. One that took nothing for a second while the
// replies were at their limit has its replies dropped until it reads again.
void send_reply(DigioSession &s, const char *reply, int length)
{
    flush_output(s);
    while (s.output_length + length > kMaxPendingWrite) {
        if (s.peer_stalled || !wait_writable(s, kWaitMs)) {
            if (!s.peer_stalled)
                qDebug("DIGIO port COM%d: the client reads no replies; replies are dropped until it reads",
                       s.com);
            s.peer_stalled = true;
            ++s.replies_dropped;
            return;
        }
        flush_output(s);
    }
    if (s.peer_stalled) {
        qDebug("DIGIO port COM%d: the client reads again; %lld replies were dropped", s.com, s.replies_dropped);
        s.peer_stalled = false;
        s.replies_dropped = 0;
    }
    std::memcpy(s.output + s.output_length, reply, size_t(length));
    s.output_length += length;
    flush_output(s);
}

void handle_command(DigioSession &s)
{
    char reply[kDigioReplySize];
    const long stamp = long(s.trace_start.elapsed());
    if (digio_trace)
        qDebug("%ld : RD: %s", stamp, s.reader.command());
    const int length = digio_handle_command(*s.digio, s.reader.command(), s.reader.length(), reply);
    if (length == 0)
        return;
    send_reply(s, reply, length);
    if (digio_trace)
        qDebug("%ld : WR: %s", stamp, reply);
}

}  // namespace

int digio_baud_rate(int index)
{
    static constexpr int rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
    return index >= 0 && index < int(std::size(rates)) ? rates[index] : 9600;
}

int digio_open_port(DigioClass *digio, std::unique_ptr<QSerialPort> &port, SerialOpenFailure &failure)
{
    failure = {};
    const SerialPortSettings serial = digio_serial_settings();
    if (serial.Port == -1)
        return 1;
    port = std::make_unique<QSerialPort>();
    port->setPortName(serial_port_system_name(serial_port_com_name(serial.Port)));
    port->setBaudRate(digio_baud_rate(serial.BaudRate));
    port->setDataBits(serial.DataBits == 0 ? QSerialPort::Data7 : QSerialPort::Data8);
    switch (serial.Parity) {
    case 1: port->setParity(QSerialPort::OddParity); break;
    case 2: port->setParity(QSerialPort::EvenParity); break;
    case 3: port->setParity(QSerialPort::MarkParity); break;
    case 4: port->setParity(QSerialPort::SpaceParity); break;
    default: port->setParity(QSerialPort::NoParity); break;
    }
    switch (serial.StopBits) {
    case 1: port->setStopBits(QSerialPort::OneAndHalfStop); break;
    case 2: port->setStopBits(QSerialPort::TwoStop); break;
    default: port->setStopBits(QSerialPort::OneStop); break;
    }
    switch (serial.FlowControl) {
    case 1: port->setFlowControl(QSerialPort::HardwareControl); break;
    case 2: port->setFlowControl(QSerialPort::SoftwareControl); break;
    default: port->setFlowControl(QSerialPort::NoFlowControl); break;
    }
    // Input beyond one buffer's worth waits in the driver, not in memory.
    port->setReadBufferSize(kDigioInputBufferSize);

    int result;
    if (serial_port_open(*port, serial.Port + 1, failure)) {
        qDebug("DIGIO port COM%d opened successfully", serial.Port + 1);
        digio->port_open = true;
        result = 0;
    } else {
        port->close();
        port.reset();
        result = -1;
    }
    digio->read_index = 0;
    digio->bytes_left = 0;
    return result;
}

void digio_thread(DigioClass *digio, Worker *worker)
{
    worker->body_begin("digio_thread running...");
    DigioSession s{digio, worker, nullptr, {}, {}};
    s.trace_start.start();
    while (worker->body_keep_running()) {
        if (port_enabled() && !s.port) {
            digio->port_open = false;
            s.com = port_number();
            SerialOpenFailure failure;
            digio_open_port(digio, s.port, failure);
            tell_open_result(s, failure);
            s.trace_start.restart();
            s.reader.reset();
            s.overflow_logged = false;
            s.peer_stalled = false;
            s.replies_dropped = 0;
        }
        if (!port_enabled()) {
            close_port(s);
            tell_open_result(s, {});
            idle(worker);
            continue;
        }
        if (!s.port) {
            idle(worker);
            continue;
        }
        if (!read_command(s))
            continue;
        QMutexLocker lock(&worker->mutex);
        handle_command(s);
    }
    // The port goes with the thread that made it; the next server reopens it.
    close_port(s);
    tell_open_result(s, {});
    worker->body_end();
    qDebug("digio Thread terminating");
}
