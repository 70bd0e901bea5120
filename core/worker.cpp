#include "core/worker.h"

#include <QDebug>
#include <QThread>
#include <array>

Worker *sdr_worker = nullptr;
Worker *digio_worker = nullptr;
Worker *decoder_worker = nullptr;
Worker *hermes_rx_worker = nullptr;
Worker *hermes_tx_worker = nullptr;

namespace {

constexpr int kFirstKind = WORKER_SDR;
constexpr int kLastKind = WORKER_HERMES_TX;
constexpr int kHandshakePolls = 3000;  // 1 ms each
constexpr int kSuspendSleepMs = 10;

std::array<std::atomic<WorkerBody>, kLastKind + 1> bodies{};

bool valid_kind(int kind) { return kind >= kFirstKind && kind <= kLastKind; }

bool poll_for(const std::atomic<bool> &flag)
{
    for (int i = 0; i < kHandshakePolls; ++i) {
        if (flag.load())
            return true;
        QThread::msleep(1);
    }
    return flag.load();
}

}  // namespace

void worker_set_body(int kind, WorkerBody body)
{
    if (valid_kind(kind))
        bodies[kind].store(body);
}

WorkerBody worker_body(int kind)
{
    return valid_kind(kind) ? bodies[kind].load() : nullptr;
}

Worker::Worker(int kind_) : QObject(nullptr), kind(kind_) {}

Worker::~Worker()
{
    if (thread) {
        running = false;
        thread->quit();
        thread->wait();
        delete thread;
    }
}

void Worker::start()
{
    thread = new QThread();
    connect(thread, SIGNAL(started()), this, SLOT(process()));
    connect(this, SIGNAL(finished()), thread, SLOT(quit()));
    // Move before starting, so started() reaches process() on the new thread.
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

bool Worker::stop()
{
    running = false;
    const bool acknowledged = poll_for(stopped_ack);
    if (!acknowledged)
        qDebug("Worker kind %d did not acknowledge the stop in time", kind);
    if (thread)
        thread->quit();
    return acknowledged;
}

bool Worker::suspend()
{
    suspended_ack = false;
    suspend_req = true;
    return poll_for(suspended_ack);
}

void Worker::resume()
{
    suspend_req = false;
    suspended_ack = false;
}

void Worker::process()
{
    if (WorkerBody body = worker_body(kind))
        body(this);
}

void Worker::body_begin(const char *start_line)
{
    if (start_line)
        qDebug("%s", start_line);
    QThread::currentThread()->setPriority(QThread::HighestPriority);
    // A suspend or stop requested before the body began stays in force.
    suspended_ack = false;
    stopped_ack = false;
}

bool Worker::body_keep_running()
{
    while (suspend_req.load() && running.load()) {
        suspended_ack = true;
        QThread::msleep(kSuspendSleepMs);
    }
    return running.load();
}

void Worker::body_end()
{
    stopped_ack = true;
}

bool Worker::wait_for_thread(unsigned long ms)
{
    return thread == nullptr || thread->wait(ms);
}
