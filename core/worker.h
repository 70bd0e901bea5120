// Worker: runs one long-lived thread body (SDR loop, CAT server, CW decoder,
// Hermes receive and transmit) on a thread of its own, with a cooperative
// stop and suspend handshake over four atomic flags.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

class QThread;

enum WorkerKind {
    WORKER_SDR = 1,
    WORKER_DIGIO = 2,
    WORKER_DECODER = 3,
    WORKER_HERMES_RX = 4,
    WORKER_HERMES_TX = 5,
};

class Worker;

// A thread body. It gets its own worker, so an old body never follows the
// flags of a newer worker of the same kind.
using WorkerBody = void (*)(Worker *self);

// The dispatch table of bodies: each subsystem enters its body before it
// makes a worker of that kind. Kinds outside 1..5 are ignored.
void worker_set_body(int kind, WorkerBody body);
WorkerBody worker_body(int kind);

class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(int kind);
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
    bool body_keep_running();                  // idles while suspended
    void body_end();                           // acknowledges the stop

    // Waits for the thread to end after stop(); false on time-out.
    bool wait_for_thread(unsigned long ms);

signals:
    void finished();
    void error(QString err);

public slots:
    void start();
    // Returns false (and logs) when the body did not acknowledge in time.
    bool stop();
    bool suspend();
    void resume();
    void process();
};

// The newest worker of each kind; older workers stay valid until exit.
extern Worker *sdr_worker;
extern Worker *digio_worker;
extern Worker *decoder_worker;
extern Worker *hermes_rx_worker;
extern Worker *hermes_tx_worker;
