#include "control/digio.h"

#include "control/digio_commands.h"
#include "core/worker.h"

#include <QElapsedTimer>
#include <QThread>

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
// Indexed by DigioSet. VFO sets never merge: the first of two may change
// band, recentre the panadapter where the second would not, or be stored
// in the band's memory where the second, beyond the band, is not. A mode
// or split set replaces the one before it whole.
const std::vector<Merge> kSetMerges = {Merge::Each,   Merge::Each,    Merge::Latest, Merge::Latest,
                                       Merge::Latest, Merge::Changes, Merge::Each};
// The longest the server waits for the window: room for a set, or a band
// change made before a read. As long as its wait for the line.
constexpr int kWindowWaitMs = 1000;
// A window turn applies sets for about this long, then lets the window draw.
constexpr int kTurnMs = 10;

}  // namespace

DigioClass::DigioClass()
    : QFrame(nullptr),
      sets(kSetMerges, kDigioSetsWaiting,
           [this] { QMetaObject::invokeMethod(this, "DeliverSets", Qt::QueuedConnection); })
{
    worker_set_body(WORKER_DIGIO, digio_worker_body);
}

// The server's handler also runs on the window's thread in tests and in the
// fuzz target: there it must never wait for itself.
bool DigioClass::on_own_thread() const
{
    return QThread::currentThread() == thread();
}

void DigioClass::PostSet(DigioSet kind, double value)
{
    bool band_change = kind == DigioSet::Band;
    if (kind == DigioSet::VfoA) {
        const BandOf band_of = band_of_.load(kRelaxed);
        const int band = band_of ? band_of(value) : -1;
        // Behind a change not made yet, the window's band is not known.
        band_change = band >= 0 && (band != band_select.load(kRelaxed) ||
                                    !sets.wait_applied(band_change_mark.load(kRelaxed), 0));
    }
    sets.post(int(kind), value, on_own_thread() ? 0 : kWindowWaitMs);
    if (band_change)
        band_change_mark.store(sets.mark(), kRelaxed);
}

void DigioClass::AwaitBandChange() const
{
    if (!on_own_thread())
        sets.wait_applied(band_change_mark.load(kRelaxed), kWindowWaitMs);
}

std::optional<double> DigioClass::NextVfoA() const
{
    const std::optional<MergedPosts::Post> next = sets.peek();
    return next && DigioSet(next->kind) == DigioSet::VfoA ? std::optional<double>(next->value) : std::nullopt;
}

int DigioClass::ModeDigit() const
{
    const std::optional<double> digit = sets.unapplied(int(DigioSet::Mode));
    return digit ? int(*digit) : digio_mode_digit(rx_mode.load(kRelaxed));
}

void DigioClass::DeliverSets()
{
    QElapsedTimer turn;
    turn.start();
    bool left = true;
    while (left && turn.elapsed() < kTurnMs) {
        for (const MergedPosts::Post &set : sets.take(1, &left)) {
            switch (DigioSet(set.kind)) {
            case DigioSet::VfoA: emit VfoAFrequencyChanged(set.value); break;
            case DigioSet::VfoB: emit VfoBFrequencyChanged(set.value); break;
            case DigioSet::VfoC: emit VfoCFrequencyChanged(set.value); break;
            case DigioSet::Mode:
                emit VfoAModeChanged(digio_digit_mode(int(set.value), vfo_a_frequency.load(kRelaxed)));
                break;
            case DigioSet::Split: emit SplitChanged(set.value != 0.0); break;
            case DigioSet::TxRx: emit SetTxRx(int(set.value)); break;
            case DigioSet::Band: emit BandChange(int(set.value)); break;
            }
        }
        sets.finished();
    }
    if (left)
        QMetaObject::invokeMethod(this, "DeliverSets", Qt::QueuedConnection);
    if (const uint64_t dropped = sets.dropped(); dropped > drops_told && drop_log.allow()) {
        qDebug("CAT: the window took no command for a second; %llu commands were dropped, the oldest first",
               (unsigned long long)(dropped - drops_told));
        drops_told = dropped;
    }
}

DigioClass::~DigioClass() = default;
