// The CAT server with Hamlib's TS-2000 client (rigctl -m 2014), the client
// that loggers and digital-mode programs use, over a bridge of two
// pseudo-terminals: the server's end linked as its "COM3".
#include "control/digio.h"

#include "core/settings.h"
#include "core/worker.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/peers/cat_client/pty_bridge.h"
#include "tests/peers/cat_client/rigctl_session.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;

bool wait_for(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return condition();
}

class CatServerWithHamlib : public ::testing::Test {
protected:
    ScopedHome home;
    LogCapture log;
    PtyBridge bridge;
    std::unique_ptr<DigioClass> digio;
    std::unique_ptr<Worker> worker;

    void SetUp() override
    {
        ASSERT_TRUE(rigctl_available())
            << "rigctl (Debian libhamlib-utils, scripts/install-deps.sh) is not installed";
        ASSERT_TRUE(bridge.valid());
        ASSERT_TRUE(QFile::link(QString::fromStdString(bridge.server_path()),
                                home.settingsFolder() + "COM3"));
        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        digio = std::make_unique<DigioClass>();
        digio_instance = digio.get();
        digio->SetVfoAFrequency(14074000.0);
        digio->SetVfoBFrequency(14074000.0);
        digio->SetRxMode(1);  // USB
        digio->SetSMeter(57);
        digio->SetSMeterDbm(-73.0);  // S9
        worker = std::make_unique<Worker>(WORKER_DIGIO);
        digio_worker = worker.get();
        worker->start();
        ASSERT_TRUE(wait_for([&] { return digio->PortOpen(); }, kWaitMs));
    }

    void TearDown() override
    {
        if (worker) {
            EXPECT_TRUE(worker->stop());
            EXPECT_TRUE(worker->wait_for_thread(kWaitMs));
        }
        worker.reset();
        digio_worker = nullptr;
        digio_instance = nullptr;
    }

    std::string rigctl(const QStringList &commands)
    {
        return rigctl_session(bridge.client_path(), 57600, commands, kWaitMs);
    }
};

// A set session, the window applying what it set, then a read session; each
// close switches auto-information off once and leaves nothing unread.
TEST_F(CatServerWithHamlib, SetsReachTheWindowReadBackAndEachCloseLeavesTheLineClean)
{
    // Stands in for the window on the GUI thread, where the signals arrive
    // queued: notes what comes and applies the frequency, as its setter does.
    QObject window;
    std::vector<double> frequency;
    std::vector<int> mode, band, txrx;
    QObject::connect(digio.get(), &DigioClass::VfoAFrequencyChanged, &window, [&](double hz) {
        frequency.push_back(hz);
        digio->SetVfoAFrequency(hz);
    });
    QObject::connect(digio.get(), &DigioClass::VfoAModeChanged, &window,
                     [&](int m) { mode.push_back(m); });
    QObject::connect(digio.get(), &DigioClass::BandChange, &window,
                     [&](int d) { band.push_back(d); });
    QObject::connect(digio.get(), &DigioClass::SetTxRx, &window,
                     [&](int t) { txrx.push_back(t); });

    EXPECT_EQ(rigctl({"F", "7074000", "M", "LSB", "0", "G", "BAND_UP", "T", "1"}), "");
    ASSERT_TRUE(wait_for([&] { return txrx.size() == 1; }, kWaitMs)) << bridge.from_client();
    EXPECT_EQ(frequency, std::vector<double>{7074000.0}) << bridge.from_client();
    EXPECT_EQ(digio->VfoAFrequency(), 7074000.0);
    EXPECT_EQ(mode, std::vector<int>{0});  // LSB
    EXPECT_EQ(band, std::vector<int>{1});
    EXPECT_EQ(txrx, std::vector<int>{1});

    // A new client knows nothing of the last one: every value comes from the
    // server, and the current VFO is A. The meter reads S9: 15 on the
    // TS-2000 scale, 0 dB over S9.
    EXPECT_EQ(rigctl({"f", "m", "t", "l", "RAWSTR", "l", "STRENGTH"}), "7074000\nLSB\n2200\n1\n15\n0\n")
        << bridge.from_client() << "\n" << bridge.from_server();

    EXPECT_EQ(bridge.client_sent("AI0;"), 2) << bridge.from_client();
    CatClient next(bridge.client_path());
    ASSERT_TRUE(next.valid());
    next.send("FA;");
    EXPECT_EQ(next.read_until(";", kWaitMs), "FA00007074000;");
}

// What a digital-mode program polls, with the VFO named and without, split
// off and on: every command the client sends is one the server serves, so
// none is answered "?;" (which the client takes for a busy radio and retries).
TEST_F(CatServerWithHamlib, PollingSessionSendsNoCommandTheServerDoesNotServe)
{
    const QStringList poll = {"f", "m", "t", "s", "i", "x", "l", "STRENGTH"};
    const QStringList with_vfo = {"--vfo", "f", "currVFO", "m", "currVFO", "t", "currVFO",
                                  "s", "currVFO", "i", "currVFO", "x", "currVFO",
                                  "l", "currVFO", "STRENGTH"};
    digio->SetVfoBFrequency(7074000.0);
    for (const bool split : {false, true}) {
        digio->SetSplit(split);
        // Split off, the client takes VFO A for the transmitting one.
        const std::string expected = "14074000\nUSB\n2200\n0\n" +
                                     std::string(split ? "1\nVFOB\n7074000\n" : "0\nVFOA\n14074000\n") +
                                     "USB\n2200\n0\n";
        EXPECT_EQ(rigctl(poll), expected) << split << "\n" << bridge.from_client();
        EXPECT_EQ(rigctl(with_vfo), expected) << split << "\n" << bridge.from_client();
        EXPECT_EQ(digio->Split(), split);
    }
    const std::string sent = bridge.from_client();
    for (const char *command : {"PS;", "IF;", "SA;", "SM0;", "FT1;", "FT0;"})
        EXPECT_NE(sent.find(command), std::string::npos) << command << " not polled: " << sent;
    EXPECT_EQ(bridge.from_server().find("?;"), std::string::npos)
        << "sent: " << sent << "\nanswered: " << bridge.from_server();
}

}  // namespace
