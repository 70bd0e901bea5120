#include "radio/rigfile/omnirig_worker.h"

#include "core/settings.h"
#include "core/worker.h"
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_codec.h"
#include "radio/rigfile/omnirig_port.h"
#include "radio/rigfile/omnirig_report.h"

#include <QDebug>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int kReopenMs = 1000;  // a port that is not there is tried this often

// Lives on the engine's thread and runs only there.
class RigWorker {
public:
    explicit RigWorker(const SerialPortSettings &serial) : serial_(serial)
    {
        reply_deadline_.setSingleShot(true);
        QObject::connect(&reply_deadline_, &QTimer::timeout, &reply_deadline_, [this] { end_command(); });
        reopen_.setInterval(kReopenMs);
        QObject::connect(&reopen_, &QTimer::timeout, &reopen_, [this] { open_port(); });
    }

    void begin() { open_port(); }

    // The newest frequency from tune(); sent now when the rig is free.
    void tuned(int frequency)
    {
        frequency_ = frequency;
        unsent_ = true;
        next();
    }

    void end()
    {
        reopen_.stop();
        drop_command();
        CloseOmniRigPort();
        omnirig_report_engine_ended();
    }

private:
    void open_port()
    {
        omnirig_port_open(serial_);
        QSerialPort *port = omnirig_port_device();
        if (!port) {
            reopen_.start();
            return;
        }
        reopen_.stop();
        port_open_ = true;
        QObject::connect(port, &QSerialPort::readyRead, port, [this] { take_reply(); });
        // Let go after the port's own signal, never inside it. A port whose
        // far end hung up fails every read at once: it is let go at the first.
        QObject::connect(port, &QSerialPort::errorOccurred, port, [this](QSerialPort::SerialPortError error) {
            if (is_port_gone(error))
                QTimer::singleShot(0, &reopen_, [this] { lose_port(); });
        });
        if (!started_) {
            // The rig is read once per power-on, when its port first opens.
            started_ = true;
            omnirig_clear_results();
            for (const auto &walk : {omnirig_init_walk(), omnirig_status_walk()})
                startup_.insert(startup_.end(), walk.begin(), walk.end());
        } else {
            omnirig_report_port_lost(omnirig_port_com(), false);
            // What the rig missed while its port was gone: the last frequency.
            unsent_ = frequency_.has_value();
        }
        next();
    }

    // The port went away (a USB adaptor pulled, the rig switched off): it is
    // let go and tried again until it is back.
    void lose_port()
    {
        if (!port_open_)
            return;
        port_open_ = false;
        QSerialPort *port = omnirig_port_device();
        const QString why = port ? port->errorString() : QStringLiteral("the port closed");
        drop_command();
        omnirig_report_port_lost(omnirig_port_com(), true, why);
        // A frequency sent on a port that failed may never have reached the rig.
        unsent_ = frequency_.has_value();
        CloseOmniRigPort();
        reopen_.start();
    }

    void next()
    {
        if (reader_ || !omnirig_port_device())
            return;
        if (!startup_.empty()) {
            const OmniRigCommand *command = startup_.front();
            startup_.pop_front();
            issue(*command);
            return;
        }
        if (!unsent_)
            return;
        unsent_ = false;
        OmniRigCommand &command = omnirig_set_commands[pmFreq];
        if (omnirig_encode_frequency(command, *frequency_) == 0)
            issue(command);
    }

    void issue(const OmniRigCommand &command)
    {
        reader_.emplace(command, reply_);
        // The write may see data come in; it waits in the port's buffer.
        omnirig_command_send(command, reply_);
        if (!reader_->expects()) {
            end_command();
            return;
        }
        waiting_ = true;
        reply_deadline_.start(kOmniRigReplyBoundMs);
        take_reply();  // what came before the wait began
    }

    void take_reply()
    {
        if (!waiting_)
            return;  // kept for the next command, as a rig's late bytes are
        omnirig_port_take(*reader_);
        if (reader_->done())
            end_command();
    }

    // A command whose reply can no longer come is given up: not the rig's
    // silence, and nothing to decode.
    void drop_command()
    {
        reply_deadline_.stop();
        waiting_ = false;
        reader_.reset();
    }

    void end_command()
    {
        reply_deadline_.stop();
        waiting_ = false;
        omnirig_command_end(reader_->command(), reply_, reader_->count(), reader_->complete());
        reader_.reset();
        // Neither from here: this may run inside the port's own signal, and a
        // rig that answers at once would nest every command.
        if (port_open_ && port_failed())
            QTimer::singleShot(0, &reopen_, [this] { lose_port(); });
        else
            QTimer::singleShot(0, &reply_deadline_, [this] { next(); });
    }

    // A removed device fails as a resource, a hung-up line in its reads and
    // writes; reopening tells which of them is still there.
    static bool is_port_gone(QSerialPort::SerialPortError error)
    {
        return error == QSerialPort::ResourceError || error == QSerialPort::ReadError
               || error == QSerialPort::WriteError;
    }

    // The port that opened is closed, or reports it is no longer there.
    static bool port_failed()
    {
        QSerialPort *port = omnirig_port_device();
        return !port || is_port_gone(port->error());
    }

    const SerialPortSettings serial_;  // the power-on's: a retry opens the same port
    QTimer reply_deadline_;
    QTimer reopen_;
    bool port_open_ = false;
    bool started_ = false;
    std::deque<const OmniRigCommand *> startup_;
    bool waiting_ = false;  // for the reply of the command in `reader_`
    uint8_t reply_[kOmniRigReplySize] = {};
    std::optional<OmniRigReplyReader> reader_;  // of the command sent, its reply not handled yet
    std::optional<int> frequency_;
    bool unsent_ = false;
};

// The thread's receiver of calls from outside. Each call is handed over
// under a lock of ours, so what it carries is seen published by anyone
// checking the threads, not only by Qt's event queue.
class EngineAnchor : public QObject {
    Q_OBJECT
public:
    void post(std::function<void()> call)
    {
        {
            const std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        QMetaObject::invokeMethod(this, "run_posted", Qt::QueuedConnection);
    }

private slots:
    void run_posted()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard lock(mutex_);
            calls.swap(calls_);
        }
        for (const std::function<void()> &call : calls)
            call();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

// The thread and its worker, and the frequency handed over to it.
struct Engine {
    QThread thread;
    RigWorker *worker = nullptr;  // made, used and deleted on `thread`
    EngineAnchor *anchor = nullptr;  // lives on `thread`; deleted once it ended
    int frequency = 0;
    bool wake_posted = false;     // one call to take the newest is on its way
};

std::mutex engine_mutex;
std::unique_ptr<Engine> engine;

// Runs `call` on the engine's thread and waits for it. Nothing there blocks
// longer than a write's bound, so a longer wait is told; it is waited out,
// as the call works on what this stack holds.
void run_on(Engine &e, std::function<void()> call)
{
    std::promise<void> done;
    e.anchor->post([&] {
        call();
        done.set_value();
    });
    std::future<void> finished = done.get_future();
    if (finished.wait_for(std::chrono::milliseconds(kWorkerStopWaitMs)) == std::future_status::timeout) {
        qWarning("Rig control: its thread has not answered for %lu ms; still waiting for it", kWorkerStopWaitMs);
        finished.wait();
    }
}

}  // namespace

void omnirig_engine_start()
{
    omnirig_engine_stop();
    auto next = std::make_unique<Engine>();
    next->thread.setObjectName(QStringLiteral("rig control"));
    next->anchor = new EngineAnchor;
    next->anchor->moveToThread(&next->thread);
    next->thread.start();
    Engine &e = *next;
    const SerialPortSettings serial = cat_options.Serial;
    run_on(e, [&e, serial] {
        e.worker = new RigWorker(serial);
        e.worker->begin();
    });
    const std::lock_guard lock(engine_mutex);
    engine = std::move(next);
}

void omnirig_engine_tune(int frequency)
{
    const std::lock_guard lock(engine_mutex);
    if (!engine)
        return;
    engine->frequency = frequency;
    if (engine->wake_posted)
        return;
    engine->wake_posted = true;
    Engine *e = engine.get();
    e->anchor->post([e] {
        int newest;
        {
            const std::lock_guard lock(engine_mutex);
            e->wake_posted = false;
            newest = e->frequency;
        }
        e->worker->tuned(newest);
    });
}

void omnirig_engine_stop()
{
    std::unique_ptr<Engine> ending;
    {
        const std::lock_guard lock(engine_mutex);
        ending = std::move(engine);
    }
    if (!ending)
        return;
    Engine &e = *ending;
    run_on(e, [&e] {
        e.worker->end();
        delete e.worker;
        e.worker = nullptr;
        QThread::currentThread()->quit();
    });
    e.thread.wait();
    delete e.anchor;  // its thread has ended, and no call can reach it any more
}

#include "omnirig_worker.moc"
