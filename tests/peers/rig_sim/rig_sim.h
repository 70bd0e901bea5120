// A radio on a pseudo-terminal that answers rig-file commands from a script:
// each exchange is a command it expects and the reply it sends back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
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

// Bytes as a wrong baud rate or a broken cable brings them: pseudo-random,
// the same for the same seed, a chunk for RigSim::set_flood().
QByteArray rig_sim_garbage(unsigned seed);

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
    // Misbehaviours of rigs and cables. Each reply goes out this long after
    // its command came (a slow rig); replies repeat the command they answer
    // (a rig that echoes its sets); `chunk` is sent over and over as fast as
    // the line takes it (garbage from a wrong baud rate, a reply that never
    // ends), an empty one ends the flood; `frame` is sent every
    // `interval_ms` unasked (a rig with auto-information on), none when empty.
    // Once set_flood() returns, no byte of an earlier flood is still being written.
    void set_reply_delay_ms(int ms) { delay_ms_ = ms; }
    void set_echo(bool echo) { echo_ = echo; }
    void set_flood(const QByteArray &chunk);
    void set_unasked(const QByteArray &frame, int interval_ms);
    // Bytes the rig sent besides its replies (floods and unasked frames).
    long long sent_unasked() const { return sent_unasked_; }
    // The line rate the program set on the port (termios input speed).
    int baud_rate() const;
    // The program-side device path (for printing).
    QString device_path() const { return device_path_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Due {
        Clock::time_point at;
        QByteArray reply;
    };

    void run();
    void answer(std::string &pending);
    void send(const QByteArray &reply);
    // Writes what the line takes at once; returns the bytes written.
    long long write_some(const char *bytes, long long length);
    void send_due();
    int ms_to_next_due() const;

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
    std::atomic<int> delay_ms_{0};
    std::atomic<bool> echo_{false};
    std::atomic<long long> sent_unasked_{0};
    int next_ = 0;
    std::deque<Due> due_;  // replies waiting for their time; on the rig's thread
    Clock::time_point next_unasked_{};
    mutable std::mutex mutex_;
    QByteArray received_;
    QByteArray flood_;       // guarded by mutex_
    QByteArray unasked_;     // guarded by mutex_
    int unasked_interval_ms_ = 0;  // guarded by mutex_
};
