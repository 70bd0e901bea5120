// Worker: runs one long-lived thread body (SDR loop, CAT server, CW decoder,
// Hermes receive and transmit) on a thread of its own, with a cooperative
// stop and suspend handshake over four atomic flags. Every wait on the
// handshake is bounded; a body that does not answer is reported, never waited
// for without limit.
#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

enum WorkerKind {
    WORKER_SDR = 1,
    WORKER_DIGIO = 2,
    WORKER_DECODER = 3,
    WORKER_HERMES_RX = 4,
    WORKER_HERMES_TX = 5,
};

// How long a stop or suspend waits for the body to acknowledge: the longest
// the GUI thread may spend on a stop, and the default for other callers (a
// body's pass may wait up to a second on a device or a serial line).
constexpr unsigned long kWorkerGuiWaitMs = 100;
constexpr unsigned long kWorkerStopWaitMs = 3000;

class Worker;

// A thread body. It gets its own worker, so an old body never follows the
// flags of a newer worker of the same kind.
using WorkerBody = void (*)(Worker *self);

// The dispatch table of bodies: each subsystem enters its body before it
// makes a worker of that kind. Kinds outside 1..5 are ignored.
void worker_set_body(int kind, WorkerBody body);
WorkerBody worker_body(int kind);

// A body bound to what it works on (a device's receive loop and the device
// it keeps alive), run instead of the kind's entry in the table.
using WorkerTask = std::function<void(Worker *self)>;

class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(int kind);
    Worker(int kind, WorkerTask task);
    ~Worker() override;

    const int kind;
    QThread *thread = nullptr;
    QMutex mutex;  // lent to the body and to the code sharing its data

    // Set at construction so that a stop arriving before the body begins
    // still ends it; the body never sets it again.
    std::atomic<bool> running{true};
    std::atomic<bool> stopped_ack{false};
    std::atomic<bool> suspend_req{false};
    std::atomic<bool> suspended_ack{false};

    // The body's side of the handshake, shared by every body.
    void body_begin(const char *start_line);  // priority, flags, start line
    bool body_keep_running();                  // waits while suspended
    void body_end();                           // acknowledges the stop
    // Sleeps up to ms, woken at once by a stop.
    void body_pause(unsigned long ms);

    // Asks the body to end without waiting (stop() is this and wait_stopped()).
    void request_stop();
    // Waits up to ms for the stop to be acknowledged; false on time-out.
    bool wait_stopped(unsigned long ms);
    // Waits for the thread to end after stop(); false on time-out.
    bool wait_for_thread(unsigned long ms);
    // True once the thread has ended (or never started).
    bool thread_ended() const;

signals:
    void finished();
    void error(QString err);

public slots:
    void start();
    // Returns false (and logs) when the body did not acknowledge within ms.
    bool stop(unsigned long ms = kWorkerStopWaitMs);
    bool suspend(unsigned long ms = kWorkerStopWaitMs);
    void resume();
    void process();

private:
    // Wakes whoever waits on the handshake: set a flag, then call this.
    void handshake_changed();
    bool wait_for(const std::atomic<bool> &flag, unsigned long ms);

    // The thread's end as our own code sees it (under handshake_mutex_):
    // set as the last step of process(), so a caller that saw it also sees
    // every write the thread made. QThread's own end is signalled inside Qt.
    bool body_returned_wait(const QDeadlineTimer &deadline);
    bool body_returned_ = false;

    // Released with the worker, once its thread has ended.
    WorkerTask task_;

    mutable std::mutex handshake_mutex_;
    std::condition_variable handshake_cv_;
};

// Ends a worker without waiting for it without limit: a worker whose thread
// ends within kWorkerGuiWaitMs of the stop is deleted; one whose body still
// runs is logged and detached, kept until its thread ends and deleted at the
// next retire after that.
void worker_retire(Worker *worker);
struct WorkerRetire {
    void operator()(Worker *worker) const { worker_retire(worker); }
};
using WorkerHandle = std::unique_ptr<Worker, WorkerRetire>;
// Detached workers whose threads have not ended yet.
int worker_detached_count();
// Waits up to ms in all for the detached workers' threads to end (for what
// they still use to be freed); true when none is left.
bool worker_wait_detached(unsigned long ms);

// The newest worker of each kind; older workers stay valid until exit.
extern Worker *sdr_worker;
extern Worker *digio_worker;
extern Worker *decoder_worker;
