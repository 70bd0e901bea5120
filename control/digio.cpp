#include "control/digio.h"

#include "core/worker.h"

#include <atomic>

DigioClass *digio_instance = nullptr;
std::atomic<int> digio_trace{0};

namespace {

// The body the worker of kind WORKER_DIGIO runs: the server on the one
// server object, which lives as long as the program.
void digio_worker_body(Worker *self)
{
    digio_thread(digio_instance, self);
}

template <typename T>
T load(T &field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

template <typename T>
void store(T &field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace

SerialPortSettings digio_serial_settings()
{
    SerialPortSettings &s = digio_options.Serial;
    return {load(s.PortEnabled), load(s.Port),     load(s.BaudRate),   load(s.DataBits),
            load(s.StopBits),    load(s.Parity),   load(s.FlowControl)};
}

void digio_set_serial_settings(const SerialPortSettings &serial)
{
    SerialPortSettings &s = digio_options.Serial;
    store(s.PortEnabled, serial.PortEnabled);
    store(s.Port, serial.Port);
    store(s.BaudRate, serial.BaudRate);
    store(s.DataBits, serial.DataBits);
    store(s.StopBits, serial.StopBits);
    store(s.Parity, serial.Parity);
    store(s.FlowControl, serial.FlowControl);
}

DigioClass::DigioClass() : QFrame(nullptr)
{
    worker_set_body(WORKER_DIGIO, digio_worker_body);
}

DigioClass::~DigioClass() = default;
