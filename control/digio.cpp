#include "control/digio.h"

#include "core/worker.h"

#include <QDebug>
#include <atomic>
#include <vector>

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

namespace {

using Merge = MergedPosts::Merge;
// Indexed by DigioSet.
const std::vector<Merge> kSetMerges = {Merge::Latest, Merge::Latest,  Merge::Latest, Merge::Latest,
                                       Merge::Latest, Merge::Changes, Merge::Each};
// Transmit changes and band steps a burst keeps in order for one turn.
constexpr int kSetsKeptInOrder = 16;

}  // namespace

DigioClass::DigioClass()
    : QFrame(nullptr),
      sets(kSetMerges, kSetsKeptInOrder,
           [this] { QMetaObject::invokeMethod(this, "DeliverSets", Qt::QueuedConnection); })
{
    worker_set_body(WORKER_DIGIO, digio_worker_body);
}

void DigioClass::DeliverSets()
{
    for (const MergedPosts::Post &set : sets.take()) {
        switch (DigioSet(set.kind)) {
        case DigioSet::VfoA: emit VfoAFrequencyChanged(set.value); break;
        case DigioSet::VfoB: emit VfoBFrequencyChanged(set.value); break;
        case DigioSet::VfoC: emit VfoCFrequencyChanged(set.value); break;
        case DigioSet::Mode: emit VfoAModeChanged(int(set.value)); break;
        case DigioSet::Split: emit SplitChanged(set.value != 0.0); break;
        case DigioSet::TxRx: emit SetTxRx(int(set.value)); break;
        case DigioSet::Band: emit BandChange(int(set.value)); break;
        }
    }
    sets.finished();
    if (const uint64_t dropped = sets.dropped(); dropped > drops_told && drop_log.allow()) {
        qDebug("CAT: %llu transmit or band commands of a burst were dropped, the newest kept",
               (unsigned long long)(dropped - drops_told));
        drops_told = dropped;
    }
}

DigioClass::~DigioClass() = default;
