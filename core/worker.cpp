#include "core/worker.h"

#include <QDebug>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <vector>

Worker *sdr_worker = nullptr;
Worker *digio_worker = nullptr;
Worker *decoder_worker = nullptr;

namespace {

constexpr int kFirstKind = WORKER_SDR;
constexpr int kLastKind = WORKER_HERMES_TX;

std::array<std::atomic<WorkerBody>, kLastKind + 1> bodies{};

bool valid_kind(int kind) { return kind >= kFirstKind && kind <= kLastKind; }

// Workers retired while their bodies still ran. Never freed itself, so the
// workers it holds stay reachable until their threads end.
std::mutex detached_mutex;
std::vector<Worker *> &detached()
{
    static auto *workers = new std::vector<Worker *>;
    return *workers;
}

// Deletes the detached workers whose threads have ended; the caller holds
// detached_mutex.
void reap_detached()
{
    std::vector<Worker *> &list = detached();
    const auto ended = std::stable_partition(list.begin(), list.end(),
                                             [](Worker *w) { return !w->thread_ended(); });
    for (auto it = ended; it != list.end(); ++it)
        delete *it;
    list.erase(ended, list.end());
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

void worker_retire(Worker *worker)
{
    std::lock_guard<std::mutex> lock(detached_mutex);
    reap_detached();
    if (!worker)
        return;
    worker->request_stop();
    if (worker->wait_for_thread(kWorkerGuiWaitMs)) {
        delete worker;
        return;
    }
    qDebug("Worker kind %d did not end; it is detached and freed once its thread ends", worker->kind);
    detached().push_back(worker);
}

int worker_detached_count()
{
    std::lock_guard<std::mutex> lock(detached_mutex);
    reap_detached();
    return int(detached().size());
}

bool worker_wait_detached(unsigned long ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::lock_guard<std::mutex> lock(detached_mutex);
    for (Worker *worker : detached()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!worker->wait_for_thread(left.count() > 0 ? static_cast<unsigned long>(left.count()) : 0))
            break;
    }
    reap_detached();
    return detached().empty();
}

Worker::Worker(int kind_) : QObject(nullptr), kind(kind_) {}

Worker::Worker(int kind_, WorkerTask task) : QObject(nullptr), kind(kind_), task_(std::move(task)) {}

// Owners that may hold a running body retire it (WorkerHandle) instead, so
// this wait is reached only for a thread that ended or is ending.
Worker::~Worker()
{
    if (thread) {
        request_stop();
        thread->quit();
        wait_for_thread(ULONG_MAX);
        delete thread;
    }
}

void Worker::start()
{
    thread = new QThread();
    connect(thread, &QThread::started, this, &Worker::process);
    // Move before starting, so started() reaches process() on the new thread.
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
    // A thread that could not be made runs no body: nothing is left to wait for.
    if (!thread->isRunning() && !thread->isFinished()) {
        std::lock_guard<std::mutex> lock(handshake_mutex_);
        body_returned_ = true;
    }
}

void Worker::handshake_changed()
{
    // Taking the lock orders the flag's store before a waiter's check.
    { std::lock_guard<std::mutex> lock(handshake_mutex_); }
    handshake_cv_.notify_all();
}

bool Worker::wait_for(const std::atomic<bool> &flag, unsigned long ms)
{
    std::unique_lock<std::mutex> lock(handshake_mutex_);
    return handshake_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return flag.load(); });
}

void Worker::request_stop()
{
    running = false;
    handshake_changed();
}

bool Worker::wait_stopped(unsigned long ms)
{
    const bool acknowledged = wait_for(stopped_ack, ms);
    if (!acknowledged)
        qDebug("Worker kind %d did not acknowledge the stop within %lu ms", kind, ms);
    if (thread)
        thread->quit();
    return acknowledged;
}

bool Worker::stop(unsigned long ms)
{
    request_stop();
    return wait_stopped(ms);
}

bool Worker::suspend(unsigned long ms)
{
    suspended_ack = false;
    suspend_req = true;
    handshake_changed();
    return wait_for(suspended_ack, ms);
}

void Worker::resume()
{
    suspend_req = false;
    suspended_ack = false;
    handshake_changed();
}

void Worker::process()
{
    if (task_)
        task_(this);
    else if (WorkerBody body = worker_body(kind))
        body(this);
    emit finished();
    // The body's end ends the thread, whichever thread asked for the stop.
    thread->quit();
    // The thread's last touch of this object. Notified under the lock, so a
    // waiter that then deletes the object never destroys the condition
    // variable under this notify.
    std::lock_guard<std::mutex> lock(handshake_mutex_);
    body_returned_ = true;
    handshake_cv_.notify_all();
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
    if (suspend_req.load() && running.load()) {
        suspended_ack = true;
        handshake_changed();
        std::unique_lock<std::mutex> lock(handshake_mutex_);
        handshake_cv_.wait(lock, [&] { return !suspend_req.load() || !running.load(); });
    }
    return running.load();
}

void Worker::body_pause(unsigned long ms)
{
    std::unique_lock<std::mutex> lock(handshake_mutex_);
    handshake_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !running.load(); });
}

void Worker::body_end()
{
    stopped_ack = true;
    handshake_changed();
}

bool Worker::body_returned_wait(const QDeadlineTimer &deadline)
{
    std::unique_lock<std::mutex> lock(handshake_mutex_);
    const auto returned = [&] { return body_returned_; };
    if (deadline.isForever()) {
        handshake_cv_.wait(lock, returned);
        return true;
    }
    return handshake_cv_.wait_for(lock, deadline.remainingTimeAsDuration(), returned);
}

// The body's return is awaited on our own lock, so the caller sees every
// write the thread made; QThread's end (signalled inside Qt, where the race
// detector cannot follow it) comes a moment later.
bool Worker::wait_for_thread(unsigned long ms)
{
    if (thread == nullptr)
        return true;
    const QDeadlineTimer deadline =
        ms == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(ms));
    return body_returned_wait(deadline) && thread->wait(deadline);
}

bool Worker::thread_ended() const
{
    if (thread == nullptr)
        return true;
    std::lock_guard<std::mutex> lock(handshake_mutex_);
    return body_returned_ && thread->isFinished();
}
