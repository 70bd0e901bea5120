#include "core/worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

std::atomic<int> passes{0};
std::atomic<bool> entered{false};

void counting_body(Worker *self)
{
    self->body_begin("counting body started");
    entered = true;
    while (self->body_keep_running()) {
        ++passes;
        QThread::usleep(200);
    }
    self->body_end();
}

// Ignores its stop: the controller must report it, not hang or pretend.
std::atomic<bool> release_stuck{false};
void stuck_body(Worker *self)
{
    self->body_begin(nullptr);
    while (!release_stuck)
        QThread::msleep(1);
    self->body_end();
}

// Idles a minute at a time between passes, as a server with nothing to do.
void pausing_body(Worker *self)
{
    self->body_begin(nullptr);
    entered = true;
    while (self->body_keep_running()) {
        ++passes;
        self->body_pause(60000);
    }
    self->body_end();
}

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        passes = 0;
        entered = false;
        worker_set_body(WORKER_SDR, counting_body);
    }
    static bool wait_until(const std::function<bool()> &cond, int ms = 2000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms)
            QThread::msleep(1);
        return cond();
    }
    // Starts a worker whose body ignores its stop and lets it go: detached.
    static void detach_a_stuck_worker()
    {
        release_stuck = false;
        worker_set_body(WORKER_DECODER, stuck_body);
        WorkerHandle w(new Worker(WORKER_DECODER));
        w->start();
        w.reset();
    }
};

TEST_F(WorkerTest, StartRunsBodyOnItsOwnThreadAndStopEndsIt)
{
    Worker w(WORKER_SDR);
    w.start();
    ASSERT_TRUE(wait_until([] { return passes.load() > 10; }));
    EXPECT_NE(w.thread, QThread::currentThread());
    EXPECT_TRUE(w.stop());
    EXPECT_TRUE(w.stopped_ack.load());
    EXPECT_TRUE(w.wait_for_thread(2000));
    const int after = passes.load();
    QThread::msleep(20);
    EXPECT_EQ(passes.load(), after);
}

// A stop wakes a pausing body at once: the stop is acknowledged within the
// GUI's wait, not at the end of the pause.
TEST_F(WorkerTest, StopWakesAPausingBody)
{
    worker_set_body(WORKER_SDR, pausing_body);
    Worker w(WORKER_SDR);
    w.start();
    ASSERT_TRUE(wait_until([] { return passes.load() == 1; }));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(w.stop(kWorkerGuiWaitMs));
    EXPECT_LT(timer.elapsed(), kWorkerGuiWaitMs);
    EXPECT_TRUE(w.wait_for_thread(2000));
    EXPECT_EQ(passes.load(), 1);
}

TEST_F(WorkerTest, SuspendHoldsPassesUntilResume)
{
    Worker w(WORKER_SDR);
    w.start();
    ASSERT_TRUE(wait_until([] { return passes.load() > 5; }));
    ASSERT_TRUE(w.suspend());
    const int held = passes.load();
    QThread::msleep(50);
    EXPECT_EQ(passes.load(), held);
    w.resume();
    EXPECT_FALSE(w.suspended_ack.load());
    EXPECT_TRUE(wait_until([&] { return passes.load() > held; }, 500));
    EXPECT_TRUE(w.stop());
    w.wait_for_thread(2000);
}

TEST_F(WorkerTest, StopBeforeTheBodyBeginsStillEndsIt)
{
    Worker w(WORKER_SDR);
    w.running = false;  // what stop() does first, before any thread exists
    w.start();
    EXPECT_TRUE(w.stop());
    EXPECT_TRUE(w.wait_for_thread(2000));
    EXPECT_EQ(passes.load(), 0);
}

TEST_F(WorkerTest, StopOfASuspendedBodyEndsIt)
{
    Worker w(WORKER_SDR);
    w.start();
    ASSERT_TRUE(wait_until([] { return entered.load(); }));
    ASSERT_TRUE(w.suspend());
    EXPECT_TRUE(w.stop());
    EXPECT_TRUE(w.wait_for_thread(2000));
}

TEST_F(WorkerTest, StuckBodyIsReportedAndCanBeWaitedFor)
{
    release_stuck = false;
    worker_set_body(WORKER_DECODER, stuck_body);
    Worker w(WORKER_DECODER);
    w.start();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(w.stop());
    EXPECT_GE(t.elapsed(), qint64(kWorkerStopWaitMs));
    EXPECT_FALSE(w.wait_for_thread(10));
    release_stuck = true;
    EXPECT_TRUE(w.wait_for_thread(60000));
    worker_set_body(WORKER_DECODER, nullptr);
}

// Letting go of a worker whose body still runs neither waits for it nor frees
// what the body uses: it is detached, and freed once its thread has ended.
TEST_F(WorkerTest, RetiredStuckWorkerIsDetachedAndFreedWhenItEnds)
{
    detach_a_stuck_worker();
    EXPECT_EQ(worker_detached_count(), 1);
    release_stuck = true;
    EXPECT_TRUE(wait_until([] { return worker_detached_count() == 0; }, 60000));
    worker_set_body(WORKER_DECODER, nullptr);
}

// What a detached body uses may be freed once the wait for it says so: a
// wait that runs out says no, one that sees the thread end says yes.
TEST_F(WorkerTest, WaitForDetachedWorkersEndsWithTheirThreadsOrItsBound)
{
    detach_a_stuck_worker();
    EXPECT_FALSE(worker_wait_detached(10));
    EXPECT_EQ(worker_detached_count(), 1);
    release_stuck = true;
    EXPECT_TRUE(worker_wait_detached(60000));
    EXPECT_EQ(worker_detached_count(), 0);
    worker_set_body(WORKER_DECODER, nullptr);
}

TEST_F(WorkerTest, BodyFollowsItsOwnWorkerNotTheNewestOfItsKind)
{
    Worker old_worker(WORKER_SDR);
    sdr_worker = &old_worker;
    old_worker.start();
    ASSERT_TRUE(wait_until([] { return entered.load(); }));
    Worker newer(WORKER_SDR);
    sdr_worker = &newer;  // a new start replaces the global pointer
    EXPECT_TRUE(old_worker.stop());
    EXPECT_TRUE(old_worker.wait_for_thread(2000));
    sdr_worker = nullptr;
}

TEST(WorkerTable, KindsOutsideTheTableHaveNoBody)
{
    worker_set_body(0, reinterpret_cast<WorkerBody>(&counting_body));
    worker_set_body(6, reinterpret_cast<WorkerBody>(&counting_body));
    EXPECT_EQ(worker_body(0), nullptr);
    EXPECT_EQ(worker_body(6), nullptr);
    EXPECT_EQ(worker_body(-1), nullptr);
}

}  // namespace
