// A radio on a pseudo-terminal that answers rig-file commands from a script:
// each exchange is a command it expects and the reply it sends back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

struct RigExchange {
    QByteArray expect;  // a "?" stands for any byte (a frequency's digits)
    QByteArray reply;   // empty: the rig stays silent
};

// Script lines "EXPECT -> REPLY", each side ASCII in parentheses "(FA;)" or
// hex pairs with "." separators "FEFE.E0.03.FD"; "#" starts a comment line.
// Returns false and sets `error` for a line that does not parse.
bool rig_sim_parse_script(const QString &text, QList<RigExchange> &script, QString &error);

enum class RigReplyPace {
    Burst,        // the whole reply in one write
    BytePerByte,  // one byte at a time, a millisecond apart
};

class RigSim {
public:
    explicit RigSim(QList<RigExchange> script, RigReplyPace pace = RigReplyPace::Burst);
    ~RigSim();
    RigSim(const RigSim &) = delete;
    RigSim &operator=(const RigSim &) = delete;

    // Opens the pseudo-terminal, links `link_path` to its rig-side end and
    // starts answering. Returns false (with a message on stderr) on failure.
    bool start(const QString &link_path);
    void stop();

    // Every byte the rig has received so far.
    QByteArray received() const;
    // Waits until at least `bytes` have come or `timeout_ms` passed.
    QByteArray wait_received(int bytes, int timeout_ms) const;
    int answered() const { return answered_; }
    // A silent rig takes its commands but sends no reply (switched off, the
    // wrong baud rate, a dead cable behind the adaptor).
    void set_silent(bool silent) { silent_ = silent; }
    int mismatches() const { return mismatches_; }
    // The line rate the program set on the port (termios input speed).
    int baud_rate() const;
    // The program-side device path (for printing).
    QString device_path() const { return device_path_; }

private:
    void run();
    void answer(std::string &pending);
    void send(const QByteArray &reply);

    QList<RigExchange> script_;
    RigReplyPace pace_;
    int master_ = -1;
    int slave_ = -1;
    QString device_path_;
    QString link_path_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> answered_{0};
    std::atomic<int> mismatches_{0};
    int next_ = 0;
    mutable std::mutex mutex_;
    QByteArray received_;
};
