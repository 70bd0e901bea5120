// A termination signal ends the program within a bound, whatever holds it up
// after the signal: a failed save's box at the close once kept it alive for
// ever, as a session manager or a service stop found.
#include "platform/shutdown/quit_on_signal.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// The child's event loop never runs again after the signal: the program is
// held up as it was by the box.
[[noreturn]] void held_up_after(int sig)
{
    static int argc = 1;
    static char name[] = "end_bound_test";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quit_on_termination_signals(app);
    ::raise(sig);
    for (;;)
        ::pause();
}

class EndBound : public ::testing::TestWithParam<int> {};

TEST_P(EndBound, EndsTheProgramThatDoesNotEndByItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(held_up_after(GetParam()), ::testing::ExitedWithCode(1),
                "did not end within its bound after a termination signal");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndBound, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
