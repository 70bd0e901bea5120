#include "radio/rigfile/omnirig_port.h"

#include "core/settings.h"
#include "platform/serial/serial_open_failure.h"
#include "platform/serial/serial_port_name.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSerialPort>
#include <QThread>
#include <memory>
#include <mutex>

namespace {

std::unique_ptr<QSerialPort> omnirig_port;
int port_com = 0;  // of the last open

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

void omnirig_port_flush()
{
    if (omnirig_port)
        omnirig_port->flush();
}

void omnirig_port_send(const uint8_t *bytes, int length)
{
    if (!omnirig_port || !omnirig_port->isOpen())
        return;
    omnirig_port->write(reinterpret_cast<const char *>(bytes), length);
    if (omnirig_port->bytesToWrite() > 0)
        omnirig_port->waitForBytesWritten(kOmniRigReplyBoundMs);
}

OmniRigReplyReader::OmniRigReplyReader(const OmniRigCommand &command, uint8_t *reply)
    : command_(command), reply_(reply), fixed_(command.reply_size > 0),
      wanted_(fixed_ ? qMin(command.reply_size, kOmniRigReplySize) : kOmniRigReplySize)
{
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

void omnirig_port_take(OmniRigReplyReader &reader)
{
    char byte;
    while (!reader.done() && omnirig_port && omnirig_port->read(&byte, 1) == 1)
        reader.take(uint8_t(byte));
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
        omnirig_port_take(reader);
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
