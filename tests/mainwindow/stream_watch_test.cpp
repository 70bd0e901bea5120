// A run of failed first-receiver reads: paced, logged at a limited rate,
// and given up as a lost radio only after it has lasted.
#include "mainwindow/stream_watch.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamWatch, FailuresArePacedLoggedSparinglyAndGivenUpAfterTheirTime)
{
    StreamWatch watch;
    EXPECT_EQ(watch.read_done(true, 0), 0);
    EXPECT_FALSE(watch.lost(1000000));

    // A driver that fails at once: the pause grows to its bound, so the
    // loop never spins, and only a few of the failures are logged.
    int logged = 0;
    int last_pause = 0;
    int64_t t = 1000;
    for (int n = 1; n <= 200; ++n) {
        const int pause = watch.read_done(false, t);
        EXPECT_GE(pause, last_pause);
        EXPECT_LE(pause, StreamWatch::kMaxPauseMs);
        last_pause = pause;
        logged += watch.log_this_failure();
        t += pause;
    }
    EXPECT_EQ(last_pause, StreamWatch::kMaxPauseMs);
    EXPECT_EQ(logged, 1 + 200 / 64);
    EXPECT_EQ(watch.failures_in_a_row(), 200);

    EXPECT_FALSE(watch.lost(1000 + StreamWatch::kGiveUpMs - 1));
    EXPECT_TRUE(watch.lost(1000 + StreamWatch::kGiveUpMs));
    // One good read ends the run.
    EXPECT_EQ(watch.read_done(true, t), 0);
    EXPECT_FALSE(watch.lost(t + 10 * StreamWatch::kGiveUpMs));
    EXPECT_EQ(watch.failures_in_a_row(), 0);
}

// A read that blocks a second before it fails (a radio that stopped) is
// given up after a few such reads, not on the first one.
TEST(StreamWatch, SlowFailuresAreGivenUpAfterTheSameTime)
{
    StreamWatch watch;
    watch.read_done(true, 0);
    watch.read_done(false, 1000);
    EXPECT_FALSE(watch.lost(2000));
    watch.read_done(false, 2000);
    watch.read_done(false, 3000);
    EXPECT_FALSE(watch.lost(3999));
    EXPECT_TRUE(watch.lost(4000));
}

}  // namespace
