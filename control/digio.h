// The CAT server: answers a subset of the TS-2000 command set on the serial
// port of the DIGIO settings while the radio runs. Set commands wait, in
// order, for the GUI thread, where they become the signals that the main
// window applies; read commands are answered from what the window will show:
// a set still waiting, else the copy of the radio state the main window keeps
// current through the setters. A read after a band change waits for the
// window to make it, since the band's memory decides what it shows.
#pragma once

#include "core/log_limit.h"
#include "core/merged_posts.h"
#include "core/settings.h"

#include <QFrame>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QSerialPort;
class Worker;
struct SerialOpenFailure;

// The S-meter's bottom, S0; clients read it as the meter at rest.
constexpr double kSMeterS0Dbm = -127.0;

// The kinds of set command that wait for the window, each with its signal.
enum class DigioSet { VfoA, VfoB, VfoC, Mode, Split, TxRx, Band };

class DigioClass : public QFrame {
    Q_OBJECT
public:
    // Also enters digio_thread as the body of the CAT server's worker.
    DigioClass();
    ~DigioClass() override;

    // Called by the main window on the GUI thread; plain stores.
    void SetVfoAFrequency(double frequency) { vfo_a_frequency.store(frequency, kRelaxed); }
    void SetVfoBFrequency(double frequency) { vfo_b_frequency.store(frequency, kRelaxed); }
    void SetRitFrequency(double frequency) { rit_frequency.store(frequency, kRelaxed); }
    void SetXitFrequency(double frequency) { xit_frequency.store(frequency, kRelaxed); }
    void SetRxMode(int mode) { rx_mode.store(mode, kRelaxed); }
    void SetTxMode(int mode) { tx_mode.store(mode, kRelaxed); }
    void SetSMeter(int value) { smeter.store(value, kRelaxed); }
    // The level the S-meter shows, in dBm, for the clients' 0..30 scale.
    void SetSMeterDbm(double dbm) { smeter_dbm.store(dbm, kRelaxed); }
    // The window's split state (its SPLT button): transmit on VFO B.
    void SetSplit(bool on) { split.store(on, kRelaxed); }
    // The receive VFO a client chose by "FR" (0 A, 1 B). The program receives
    // on VFO A whatever it says: it is kept for the "FR;" answer and for the
    // "FT" that follows it.
    void SetRxVfo(int vfo) { rx_vfo.store(vfo, kRelaxed); }
    // The frequencies the open radio tunes, set by the window at each power-on:
    // a VFO set outside them is refused. Until then every frequency is taken.
    void SetTuningRange(double lowest, double highest)
    {
        tuning_lowest.store(lowest, kRelaxed);
        tuning_highest.store(highest, kRelaxed);
    }
    bool CanTune(double hz) const
    {
        return hz >= tuning_lowest.load(kRelaxed) && hz <= tuning_highest.load(kRelaxed);
    }
    // The band memory that holds a frequency (-1 for none), as the window
    // decides whether a VFO A set changes band: given by the window before
    // the server runs; without it no set is taken for a band change.
    using BandOf = int (*)(double hz);
    void SetBandOf(BandOf band_of) { band_of_.store(band_of, kRelaxed); }
    // The band memory the window is on.
    void SetBandSelect(int band) { band_select.store(band, kRelaxed); }

    // From the server thread: a set command for the window (the mode as its
    // TS-2000 digit, which the window's VFO A resolves when it applies it).
    // While the window is busy, a set merges into the one right before it
    // when the two end alike (two modes, two split states), so a client's
    // run of them costs the window one; every other set waits in order.
    // With kDigioSetsWaiting waiting, the server waits for the window.
    void PostSet(DigioSet kind, double value);
    // Before a read: waits, up to a second, for a band change the window has
    // not made yet.
    void AwaitBandChange() const;
    // On the GUI thread, while the window applies a set: the VFO A frequency
    // of the set that waits right behind it, if that is one.
    std::optional<double> NextVfoA() const;
    // Whether the window has applied every set posted.
    bool SetsApplied() const { return sets.wait_applied(sets.mark(), 0); }

    // The server's view of that state, read on the server thread.
    double VfoAFrequency() const { return shown(DigioSet::VfoA, vfo_a_frequency.load(kRelaxed)); }
    double VfoBFrequency() const { return shown(DigioSet::VfoB, vfo_b_frequency.load(kRelaxed)); }
    double VfoCFrequency() const { return vfo_c_frequency.load(kRelaxed); }
    double RitFrequency() const { return rit_frequency.load(kRelaxed); }
    double XitFrequency() const { return xit_frequency.load(kRelaxed); }
    int RxMode() const { return rx_mode.load(kRelaxed); }
    // The TS-2000 digit of the mode the window will show.
    int ModeDigit() const;
    int TxMode() const { return tx_mode.load(kRelaxed); }
    int SMeter() const { return smeter.load(kRelaxed); }
    double SMeterDbm() const { return smeter_dbm.load(kRelaxed); }
    bool Split() const { return shown(DigioSet::Split, split.load(kRelaxed)) != 0.0; }
    int RxVfo() const { return rx_vfo.load(kRelaxed); }
    // The transmit VFO as the client sees it: the other one in split.
    int TxVfo() const { return Split() ? 1 - RxVfo() : RxVfo(); }
    bool Transmitting() const { return shown(DigioSet::TxRx, transmitting.load(kRelaxed)) != 0.0; }
    bool PortOpen() const { return port_open.load(kRelaxed); }

    // Whether the radio transmits, as IF reports it: the window sets it
    // whenever it keys or unkeys the radio, whatever keyed it (MOX, Tune,
    // CAT). A TX or RX the window has not applied yet is what a read
    // reports, so "TX;RX;IF;" says receiving however the window's turns cut it.
    void SetTransmitting(bool on) { transmitting.store(on, kRelaxed); }

    // Server-thread state: the unread part of the input buffer, the port flag.
    int read_index = 0;
    int64_t bytes_left = 0;
    std::atomic<bool> port_open{false};

signals:
    void BandChange(int direction);
    void SetTxRx(int mode);
    void VfoAFrequencyChanged(double frequency);
    void VfoBFrequencyChanged(double frequency);
    void VfoCFrequencyChanged(double frequency);
    void VfoAModeChanged(int mode);
    void VfoBModeChanged(int mode);
    void RitChanged(double frequency);
    void XitChanged(double frequency);
    void SplitChanged(bool on);
    // From the server thread, when its port does not open (COM number and
    // why) or, with an empty reason, opens again or is no longer wanted.
    void PortFailureChanged(int com, const QString &reason);
    // From the server thread, when the port it had open closes: failed,
    // gone, disabled or left at the server's end.
    void PortClosed();

private:
    static constexpr std::memory_order kRelaxed = std::memory_order_relaxed;
    // A set of the kind still waiting for the window, else the window's value.
    double shown(DigioSet kind, double applied) const { return sets.unapplied(int(kind)).value_or(applied); }
    // On the GUI thread, once per turn while sets wait: their signals.
    // Invoked by name, so the server thread hands Qt no object of its own.
    Q_INVOKABLE void DeliverSets();

    bool on_own_thread() const;

    MergedPosts sets;
    std::atomic<BandOf> band_of_{nullptr};
    std::atomic<int> band_select{-1};
    // The mark of the newest band change posted (0 for none).
    std::atomic<uint64_t> band_change_mark{0};
    uint64_t drops_told = 0;
    LogLimit drop_log;
    // One side writes each field whole, the other reads it whole.
    std::atomic<double> vfo_a_frequency{0.0};
    std::atomic<double> vfo_b_frequency{0.0};
    std::atomic<double> vfo_c_frequency{0.0};
    std::atomic<double> rit_frequency{0.0};
    std::atomic<double> xit_frequency{0.0};
    std::atomic<int> rx_mode{0};
    std::atomic<int> tx_mode{0};
    std::atomic<int> smeter{0};
    std::atomic<double> smeter_dbm{kSMeterS0Dbm};
    std::atomic<bool> split{false};
    std::atomic<int> rx_vfo{0};
    std::atomic<bool> transmitting{false};
    std::atomic<double> tuning_lowest{0.0};
    std::atomic<double> tuning_highest{1e300};
};

// The one server object, created by the main window and never deleted.
extern DigioClass *digio_instance;

// Trace switch of the server (off): command and reply lines in the debug log.
extern std::atomic<int> digio_trace;

constexpr int kDigioInputBufferSize = 4096;
// Sets that wait for the window at most; a burst beyond waits on the line.
constexpr int kDigioSetsWaiting = 256;

// The server loop on its worker's thread; returns when the worker is stopped.
// It creates, uses and closes the port on that thread.
void digio_thread(DigioClass *digio, Worker *worker);

// Opens the port of the DIGIO settings: 0 opened, -1 the open failed (why in
// `failure`), 1 no port is chosen. On success `port` holds it and
// `port_open` is set.
int digio_open_port(DigioClass *digio, std::unique_ptr<QSerialPort> &port, SerialOpenFailure &failure);

// The port settings of the "DIGIO" group: the GUI thread may change them while
// the server thread reads them, so both sides go through these, each field
// loaded and stored whole.
SerialPortSettings digio_serial_settings();
void digio_set_serial_settings(const SerialPortSettings &serial);

// The port's rate for a baud-rate index of the settings (9600 outside 0..7).
int digio_baud_rate(int index);
