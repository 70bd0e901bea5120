/*
 * Runs the radio's slow open and close jobs one at a time on a detached thread and passes calls
 * back to the GUI thread. begin queues a job under mutex_, and run takes it out, executes it
 * without the lock and then reports. Calls for the GUI travel through a second queue with its own
 * lock, emptied by run_posted.
 */
#include "mainwindow/device_closer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <chrono>

namespace {

// A close that takes longer than this is logged with its time.
constexpr qint64 kSlowCloseMs = 100;

}  // namespace

DeviceCloser &DeviceCloser::instance()
{
    static DeviceCloser *closer = new DeviceCloser;
    return *closer;
}

DeviceCloser::DeviceCloser()
{
    // Its posted calls run where the window lives.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    // The thread owns nothing but the closer, which is never freed.
    std::thread thread([this] { run(); });
    thread_id_ = thread.get_id();
    thread.detach();
}

void DeviceCloser::begin(std::function<int()> close, std::function<void()> after)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(close), std::move(after)});
    }
    changed_.notify_all();
}

void DeviceCloser::post_to_gui(std::function<void()> call)
{
    {
        std::lock_guard lock(posted_mutex_);
        posted_.push_back(std::move(call));
    }
    // Queued by name, so run_posted must remain a slot. One run may take several calls, and a
    // later one then finds the queue empty.
    QMetaObject::invokeMethod(this, "run_posted", Qt::QueuedConnection);
}

void DeviceCloser::run_posted()
{
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(posted_mutex_);
        // Swapping the queue out lets the calls run without the lock, so a call may itself post
        // another.
        calls.swap(posted_);
    }
    for (const std::function<void()> &call : calls)
        call();
}

bool DeviceCloser::wait(unsigned long ms)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return queue_.empty() && !closing_; });
}

bool DeviceCloser::pending()
{
    std::lock_guard lock(mutex_);
    return !queue_.empty() || closing_;
}

void DeviceCloser::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !queue_.empty(); });
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so pending and wait never see an empty queue while a
        // job is still to run.
        closing_ = true;
        lock.unlock();
        QElapsedTimer took;
        took.start();
        const int status = job.work();
        if (took.elapsed() > kSlowCloseMs)
            qDebug("The radio took %lld ms to open or close (status=%d)", static_cast<long long>(took.elapsed()),
                   status);
        lock.lock();
        closing_ = false;
        // Read before the follow-up runs, so a job which that queues does not hold back the closed
        // signal.
        const bool last = queue_.empty();
        changed_.notify_all();
        lock.unlock();
        if (job.after)
            job.after();
        if (last)
            emit closed();
        lock.lock();
    }
}
