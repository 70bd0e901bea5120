// A program the run starts and ends: the console and the simulated radio.
// Its output goes to a file; its end is seen through a process descriptor,
// so the run waits on it with its other events.
#pragma once

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv[0] with the extra environment entries ("NAME=value"),
    // its output appended to `log`; false with the reason when it cannot.
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
               const std::string &log, std::string *why);
    bool running();
    // Readable once the program has ended; -1 when none was started.
    int fd() const { return pidfd_; }
    int pid() const { return pid_; }
    void signal(int sig) const;
    // Waits up to `ms` for the end; false when it is still running.
    bool wait(int ms);
    // How it ended, once it has: "exit 0", "exit 1", "signal 11 (Segmentation fault)".
    std::string how_it_ended() const;
    bool exited_with_zero() const;
    // Ends it: SIGTERM, and SIGKILL if it is still there after `ms`.
    void stop(int ms);

private:
    void reap();

    int pid_ = -1;
    int pidfd_ = -1;
    bool ended_ = false;
    int status_ = 0;
};
