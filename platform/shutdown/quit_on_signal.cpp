#include "platform/shutdown/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the pipe. The first
// signal also sets the bound on the end: whatever then holds the program up
// (a radio that does not close, a thread that does not end), it is gone
// kEndBoundSeconds later.
void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signal_pipe[1], &byte, 1);
    static volatile sig_atomic_t bound_set = 0;
    if (!bound_set) {
        bound_set = 1;
        ::alarm(kEndBoundSeconds);
    }
}

void on_end_bound(int)
{
    static constexpr char kText[] = "The program did not end within its bound after a termination signal; it ends now\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(1);
}

}  // namespace

void quit_on_termination_signals(QCoreApplication &app)
{
    if (signal_pipe[0] >= 0 || ::pipe(signal_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(signal_pipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
        sigaddset(&handled, sig);
    }
    struct sigaction bound {};
    bound.sa_handler = on_end_bound;
    sigemptyset(&bound.sa_mask);
    sigaction(SIGALRM, &bound, nullptr);
    sigaddset(&handled, SIGALRM);
    // Started with them blocked (as a launcher may do), the program would not
    // hear them at all; one that came before this point is taken now.
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}
