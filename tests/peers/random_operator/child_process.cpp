/*
 * Runs another program as a child: start forks and executes it with its output appended to a log,
 * and opens a pidfd, which poll reports as readable once the child has ended. reap collects the
 * exit status; running and wait go through it, while how_it_ended and exited_with_zero only read
 * what it stored, so the end must have been seen by one of the former first.
 */
#include "tests/peers/random_operator/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !ended_)
        stop(10000);
    if (pidfd_ >= 0)
        close(pidfd_);
}

bool ChildProcess::start(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                         const std::string &log, std::string *why)
{
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        *why = "cannot write " + log + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // The run's environment with the entries given replacing their names',
    // made before the fork: the child only calls what is safe there.
    std::vector<std::string> entries;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        // The comparison covers the name and its "=": a given "HOME=/x" compares five characters,
        // so it replaces "HOME=/root" but leaves "HOMEPAGE=..." alone.
        bool replaced = false;
        for (const std::string &given : environment)
            replaced = replaced || entry.compare(0, given.find('=') + 1, given, 0, given.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(entry);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char *> env;
    for (const std::string &e : entries)
        env.push_back(const_cast<char *>(e.c_str()));
    env.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Ended with the run, should the run itself be killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, the death signal would never come; a
        // changed parent process shows that.
        if (getppid() != parent)
            _exit(127);
        // The copies made by dup2 stay open across execve, while out itself closes there.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execve(args[0], args.data(), env.data());
        // Reached only when execve failed. _exit leaves the buffers copied from the parent
        // unwritten; the parent sees "exit 127".
        _exit(127);
    }
    close(out);
    if (pid_ < 0) {
        *why = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    // The same object may be started again after an end, so the old state and descriptor are
    // dropped.
    ended_ = false;
    if (pidfd_ >= 0)
        close(pidfd_);
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
        *why = std::string("pidfd_open: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void ChildProcess::reap()
{
    if (ended_ || pid_ <= 0)
        return;
    // Once the child is collected its number may be reused, so ended_ keeps later calls from
    // waiting for it or signalling it.
    if (waitpid(pid_, &status_, WNOHANG) == pid_)
        ended_ = true;
}

bool ChildProcess::running()
{
    reap();
    return pid_ > 0 && !ended_;
}

void ChildProcess::signal(int sig) const
{
    if (pid_ > 0 && !ended_)
        ::kill(pid_, sig);
}

bool ChildProcess::wait(int ms)
{
    if (!running())
        return true;
    pollfd fd{pidfd_, POLLIN, 0};
    if (poll(&fd, 1, ms) == 1)
        reap();
    return !running();
}

std::string ChildProcess::how_it_ended() const
{
    if (!ended_)
        return "still running";
    if (WIFEXITED(status_))
        return "exit " + std::to_string(WEXITSTATUS(status_));
    const int sig = WTERMSIG(status_);
    return "signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
}

bool ChildProcess::exited_with_zero() const
{
    return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

void ChildProcess::stop(int ms)
{
    signal(SIGTERM);
    if (!wait(ms)) {
        signal(SIGKILL);
        // SIGKILL cannot be caught, hence no time limit.
        wait(-1);
    }
}
