// One console per settings folder: a lock on a file in that folder, held for
// the whole run. The system drops the lock with the process that holds it,
// however that process ends, so a console that was killed leaves nothing that
// blocks the next start. The holder writes its process id and program name
// into the file for the console that finds the lock taken.
#pragma once

#include <QString>

class ConsoleLock {
public:
    enum class State {
        Held,           // this process holds it
        HeldElsewhere,  // another console holds it
        Unavailable,    // no lock could be made or opened there (problem() says why)
    };

    // Tries once, without waiting.
    explicit ConsoleLock(const QString &path);
    ~ConsoleLock();
    ConsoleLock(const ConsoleLock &) = delete;
    ConsoleLock &operator=(const ConsoleLock &) = delete;

    State state() const { return state_; }
    // Of the console that holds the lock; 0 and empty while that console has
    // not written them yet (it is starting at this very moment).
    qint64 holder_pid() const { return holder_pid_; }
    QString holder_program() const { return holder_program_; }
    QString problem() const { return problem_; }

private:
    void read_holder();

    QString path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    qint64 holder_pid_ = 0;
    QString holder_program_;
    QString problem_;
};
