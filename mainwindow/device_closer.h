// Closes the radio on a thread of its own, and opens it there. A driver's
// close may wait seconds for its own threads or for its USB device, an open
// for the network (a Hermes radio's discovery) or a USB device; neither may
// hold the window. An open queued here follows the close before it.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class DeviceCloser : public QObject {
    Q_OBJECT
public:
    // The closer of the program. Never freed: a close still running at exit
    // keeps a valid closer to report to.
    static DeviceCloser &instance();

    // Queues the close and returns at once; closes run one after another, in
    // the order they were given. `after` runs on the closer's thread once the
    // close has ended and no longer counts as pending. A power-on's device
    // part runs here too, so it follows the last close.
    void begin(std::function<int()> close, std::function<void()> after = {});
    // True when no close is queued or running; waits up to ms for that.
    bool wait(unsigned long ms);
    bool pending();
    bool on_closer_thread() const { return std::this_thread::get_id() == thread_id_; }
    // Runs `call` later on the GUI thread; callable from any thread. The call
    // is handed over under a lock of ours, so what it carries is seen
    // published by anyone checking the threads.
    void post_to_gui(std::function<void()> call);

signals:
    // Emitted on the closer's thread each time the last queued close ends.
    void closed();

private slots:
    void run_posted();

private:
    DeviceCloser();
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    struct Job {
        std::function<int()> work;
        std::function<void()> after;
    };
    std::deque<Job> queue_;
    bool closing_ = false;
    std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;
    std::thread::id thread_id_;
};
