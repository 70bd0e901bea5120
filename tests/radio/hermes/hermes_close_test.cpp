// Closing the Hermes driver while one of its threads is stuck inside a send
// that never returns (a network stack that stops taking datagrams): the close
// ends within its bound and detaches the stuck thread; opening that device
// again while the thread still holds its frame sender is refused within its
// own bound, and a new device opens and streams meanwhile.
#include "tests/radio/hermes/hermes_link_fixture.h"

#include "core/worker.h"
#include "radio/net/net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace hermes_link;

namespace {

// The system's sockets, except that the send after arm() never returns until
// release(): the sending thread is held inside it.
struct StuckSend {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool held = false;  // a sender is inside the stuck send
    bool released = false;

    void arm()
    {
        std::lock_guard lock(mutex);
        armed = true;
        released = false;
    }
    bool wait_held(int ms)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return held; });
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

StuckSend stuck;

int stuck_sendto(int socket, const void *data, int length, const sockaddr_in *to)
{
    {
        std::unique_lock lock(stuck.mutex);
        if (stuck.armed) {
            stuck.armed = false;
            stuck.held = true;
            stuck.changed.notify_all();
            stuck.changed.wait(lock, [] { return stuck.released; });
            stuck.held = false;
        }
    }
    return net_system_backend().sendto(socket, data, length, to);
}

NetBackend stuck_backend()
{
    NetBackend backend = net_system_backend();
    backend.sendto = stuck_sendto;
    return backend;
}

const NetBackend kStuckSockets = stuck_backend();
const HermesNetwork kStuckNetwork{"127.0.0.2", &kStuckSockets};

class HermesClose : public HermesLinkTest {
protected:
    void SetUp() override
    {
        HermesLinkTest::SetUp();
        hermes_discovery::ask_at<kStuckNetwork>();
    }
    void TearDown() override
    {
        stuck.release();
        HermesLinkTest::TearDown();
    }

    // Waits (bounded) until the detached thread has ended and been freed.
    static bool detached_freed()
    {
        return wait_until([] { return worker_detached_count() == 0; }, 60000);
    }
};

TEST_F(HermesClose, StuckTransmitThreadIsDetachedAndOnlyItsOwnDeviceWaitsForIt)
{
    start_radio();
    stream(48000);
    // The transmit thread's next stream frame never leaves.
    stuck.arm();
    ASSERT_TRUE(stuck.wait_held(60000));

    const std::shared_ptr<HermesDevice> device = hermes_link::device();
    ASSERT_NE(device, nullptr);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(sdrio_close(0), 0);
    const qint64 took = timer.elapsed();
    std::printf("close with a stuck transmit thread: %lld ms\n", static_cast<long long>(took));
    // The shared bound of 2 s and the retire's look; an unbounded close
    // never returns while the send is held.
    EXPECT_LT(took, 4000);
    EXPECT_TRUE(stuck.wait_held(0)) << "the send is still held";
    EXPECT_TRUE(log.has("Hermes worker kind 5 did not end within 2000 ms; it is detached and its socket stays open"));
    EXPECT_FALSE(device->has_rx_worker());
    EXPECT_FALSE(device->has_tx_worker());
    EXPECT_EQ(worker_detached_count(), 1);

    // The closed device opened again while its old thread is still stuck
    // inside its send, which holds the device's frame sender: the open is
    // refused within its bound instead of waiting for the send.
    timer.restart();
    EXPECT_EQ(device->open(0, "type=hermes"), -1);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(log.has("Hermes: a thread of the last open is still inside a send; the radio cannot open until it ends"));

    // Power-on again makes a device of its own, which nothing of the stuck
    // one holds up: it opens and streams while that send is still held.
    std::vector<sdrio_sample> block(1024);
    timer.restart();
    stream(48000);
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(stuck.wait_held(0)) << "the old send is still held";
    EXPECT_EQ(worker_detached_count(), 1);

    // Once the send returns, the old thread ends and is freed, and the new
    // device streams on.
    stuck.release();
    EXPECT_TRUE(detached_freed());
    EXPECT_EQ(sdrio_read(0, block.data(), int(block.size())), 0);
    const std::shared_ptr<HermesDevice> again = hermes_link::device();
    ASSERT_NE(again, nullptr);
    timer.restart();
    EXPECT_EQ(sdrio_close(0), 0);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(again->has_tx_worker());
}

}  // namespace
