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
// Bytes nobody asked for are told once the line has been free of them this long.
constexpr int kUnaskedQuietMs = 1000;

// Lives on the engine's thread and runs only there.
class RigWorker {
public:
    explicit RigWorker(const SerialPortSettings &serial) : serial_(serial)
    {
        // A coarse timer may end its wait up to 5 % early: a rig answering
        // just inside the bound would be called silent.
        reply_deadline_.setTimerType(Qt::PreciseTimer);
        reply_deadline_.setSingleShot(true);
        QObject::connect(&reply_deadline_, &QTimer::timeout, &reply_deadline_, [this] { deadline_passed(); });
        reopen_.setInterval(kReopenMs);
        QObject::connect(&reopen_, &QTimer::timeout, &reopen_, [this] { open_port(); });
        unasked_.setInterval(kUnaskedQuietMs);
        QObject::connect(&unasked_, &QTimer::timeout, &unasked_, [this] { check_unasked(); });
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
        tell_unasked();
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
        // Whatever comes is read at once, asked for or not.
        QObject::connect(port, &QSerialPort::readyRead, port, [this] { take_input(); });
        // Let go after the port's own signal, never inside it. Qt reports a
        // read of nothing as an error; only the line itself tells whether it
        // is gone.
        QObject::connect(port, &QSerialPort::errorOccurred, port, [this, port](QSerialPort::SerialPortError error) {
            if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
                return;
            if (!omnirig_port_gone_reason().isEmpty()) {
                QTimer::singleShot(0, &reopen_, [this] { lose_port(); });
                return;
            }
            // A read that found the line already read out (EAGAIN) is such
            // an error too, and Qt then stops reading the port until it is
            // read again: it is read at once, or a reply would wait unread
            // until the next command.
            port->clearError();
            QTimer::singleShot(0, &reply_deadline_, [this] { take_input(); });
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
        const QString why = omnirig_port_gone_reason();
        drop_command();
        omnirig_report_port_lost(omnirig_port_com(), true, why);
        // A frequency sent on a port that failed may never have reached the rig.
        unsent_ = frequency_.has_value();
        CloseOmniRigPort();
        reopen_.start();
    }

    void next()
    {
        if (reader_ || late_ || !omnirig_port_device())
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
        // What came before is dropped; the wait starts once the bytes are out.
        omnirig_command_send(command, reply_);
        if (!reader_->expects()) {
            end_command();
            return;
        }
        reply_deadline_.start(kOmniRigReplyBoundMs);
    }

    // Every byte the port holds goes to the reply awaited, to the late reply
    // of a command given up, or is dropped and counted.
    void take_input()
    {
        OmniRigReplyReader *reader = reader_ ? &*reader_ : late_ ? &*late_ : nullptr;
        // A status frame the rig sends on its own (auto-information) is no
        // answer: the wait goes on for the command's own reply.
        omnirig_port_drain(reader, is_no_answer);
        if (omnirig_port_dropped() != dropped_told_ && !unasked_.isActive()) {
            omnirig_report_unasked_began(omnirig_port_com());
            unasked_.start();
        }
        if (reader_ && reader_->done())
            end_command();
        else if (late_ && late_->done())
            end_late();
    }

    // A whole reply that is no answer to the command awaited: one that fails
    // the command's own validation (the tail of a frame cut short before the
    // command went out), or one that fits another of the rig file's
    // validated STATUS replies.
    static bool is_no_answer(const OmniRigReplyReader &reader)
    {
        if (!reader.complete())
            return false;
        const OmniRigCommand &awaited = reader.command();
        if (awaited.validate_length > 0)
            return !omnirig_reply_fits(awaited, reader.reply());
        for (const OmniRigCommand *status : omnirig_status_walk()) {
            if (status == &awaited || status->validate_length == 0 || status->is_binary != awaited.is_binary)
                continue;
            if (omnirig_reply_fits(*status, reader.reply()))
                return true;
        }
        return false;
    }

    void deadline_passed()
    {
        if (late_) {
            end_late();
            return;
        }
        // A reply that began but did not end in time may still come whole:
        // it is let run out before the next command, so it is never taken
        // for that command's reply.
        const int taken = reader_->count();
        const OmniRigCommand &command = reader_->command();
        end_command();
        late_.emplace(command, late_reply_);
        for (int i = 0; i < taken; ++i)
            late_->take(reply_[i]);
        reply_deadline_.start(kOmniRigReplyBoundMs);
    }

    void end_late()
    {
        reply_deadline_.stop();
        late_.reset();
        QTimer::singleShot(0, &reply_deadline_, [this] { next(); });
    }

    // A command whose reply can no longer come is given up: not the rig's
    // silence, and nothing to decode.
    void drop_command()
    {
        reply_deadline_.stop();
        reader_.reset();
        late_.reset();
    }

    void end_command()
    {
        reply_deadline_.stop();
        omnirig_command_end(reader_->command(), reply_, reader_->count(), reader_->complete());
        const bool given_up = reader_->expects() && !reader_->done();
        reader_.reset();
        if (given_up)
            return;  // deadline_passed() waits for the late reply
        // Neither from here: this may run inside the port's own signal, and a
        // rig that answers at once would nest every command.
        if (port_open_ && port_failed())
            QTimer::singleShot(0, &reopen_, [this] { lose_port(); });
        else
            QTimer::singleShot(0, &reply_deadline_, [this] { next(); });
    }

    // A burst of bytes nobody asked for is told once it is over.
    void check_unasked()
    {
        const qint64 dropped = omnirig_port_dropped();
        if (dropped != dropped_seen_) {
            dropped_seen_ = dropped;
            return;
        }
        unasked_.stop();
        tell_unasked();
    }

    void tell_unasked()
    {
        const qint64 dropped = omnirig_port_dropped();
        if (dropped != dropped_told_)
            omnirig_report_unasked(omnirig_port_com(), dropped - dropped_told_);
        dropped_told_ = dropped_seen_ = dropped;
    }

    // The port that opened is closed, or its line is gone.
    static bool port_failed() { return !omnirig_port_device() || !omnirig_port_gone_reason().isEmpty(); }

    const SerialPortSettings serial_;  // the power-on's: a retry opens the same port
    QTimer reply_deadline_;
    QTimer reopen_;
    QTimer unasked_;
    bool port_open_ = false;
    bool started_ = false;
    std::deque<const OmniRigCommand *> startup_;
    uint8_t reply_[kOmniRigReplySize] = {};
    uint8_t late_reply_[kOmniRigReplySize] = {};
    std::optional<OmniRigReplyReader> reader_;  // of the command sent, its reply not handled yet
    std::optional<OmniRigReplyReader> late_;    // of the command given up, its reply still running out
    qint64 dropped_told_ = omnirig_port_dropped();
    qint64 dropped_seen_ = dropped_told_;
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
