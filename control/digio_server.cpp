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
#include <atomic>

namespace {

constexpr int kWaitMs = 1000;       // longest single wait for data or idle sleep
constexpr qint64 kMaxPendingWrite = 4096;  // replies to a peer that reads nothing are dropped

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
    int com = 0;  // the number of the port last opened, for the log lines
    SerialOpenFailure told;  // the open failure the log and the window last heard of
    // One port read fills it from the start; commands are taken byte by byte.
    char input[kDigioInputBufferSize];
};

void close_port(DigioSession &s)
{
    if (s.port) {
        s.port->close();
        s.port.reset();
        qDebug("DIGIO port COM%d closed", s.com);
    }
    s.digio->port_open = false;
    s.digio->bytes_left = 0;
    s.digio->read_index = 0;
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
    if (!port.waitForReadyRead(kWaitMs)) {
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
        if (complete)
            return true;
    }
    return false;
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
    if (s.port->bytesToWrite() < kMaxPendingWrite) {
        s.port->write(reply, length);
        s.port->waitForBytesWritten(kWaitMs);
    }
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
    DigioSession s{digio, worker, nullptr, {}, {}, false, 0, {}, {}};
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
