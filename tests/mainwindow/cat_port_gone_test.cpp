// The CAT client's line going away while the radio transmits: a running
// window (the recording stand-in of the radio) with its CAT server on a
// pseudo-terminal linked as "COM3", and the client on the other end, which
// the test closes as a logger that crashes does.
#include "running_panel.h"

#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/main_window_globals.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/support/log_capture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <pty.h>
#include <unistd.h>

namespace {

constexpr char kGone[] = "CAT port gone while transmitting: back to receive";

class CatPortGone : public RunningPanel {
protected:
    void SetUp() override
    {
        start([&] { plug_client(); });
        ASSERT_FALSE(HasFatalFailure());
        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        ASSERT_NO_FATAL_FAILURE(power_on());
        ASSERT_TRUE(panel_wait_for([] { return digio_instance->PortOpen(); }));
    }

    // A new pseudo-terminal pair whose one end is the server's "COM3".
    void plug_client()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);  // the server opens it by name
        client = std::make_unique<CatClient>(master);
        const QString link = settings_folder() + "COM3";
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QString::fromLatin1(name), link));
    }

    // Closes the client's end and waits for the server to let its port go.
    void unplug_client()
    {
        client->close();
        ASSERT_TRUE(panel_wait_for([] { return !digio_instance->PortOpen(); }));
    }

    std::string read_if()
    {
        client->send("IF;");
        return client->read_until(";", kPanelWaitMs);
    }

    QString status_line() const { return window->findChild<QLabel *>("StatusLine")->text(); }

    LogCapture log;
    std::unique_ptr<CatClient> client;
};

TEST_F(CatPortGone, ARadioKeyedByCatGoesBackToReceiveAndTheNextClientReadsReceiving)
{
    client->send("TX;");
    ASSERT_TRUE(panel_wait_for([] { return !receiving; }));
    QElapsedTimer gone;
    gone.start();
    client->close();
    ASSERT_TRUE(panel_wait_for([] { return bool(receiving); }));
    EXPECT_LT(gone.elapsed(), 1000);
    EXPECT_TRUE(log.has(kGone));
    EXPECT_TRUE(status_line().contains(QLatin1String(kGone))) << status_line().toStdString();

    ASSERT_NO_FATAL_FAILURE(plug_client());
    ASSERT_TRUE(panel_wait_for([] { return digio_instance->PortOpen(); }));
    const std::string reply = read_if();
    ASSERT_EQ(reply.size(), 38u) << reply;
    EXPECT_EQ(reply[28], '0') << reply;  // receiving
}

// Disabling the port in the DIGIO settings while a client keyed the radio
// closes the port the same way: back to receive, and said why.
TEST_F(CatPortGone, DisablingThePortWhileCatKeyedGoesBackToReceive)
{
    client->send("TX;");
    ASSERT_TRUE(panel_wait_for([] { return !receiving; }));
    SerialPortSettings serial = digio_serial_settings();
    serial.PortEnabled = false;
    digio_set_serial_settings(serial);
    ASSERT_TRUE(panel_wait_for([] { return bool(receiving); }));
    EXPECT_TRUE(log.has(kGone));
    EXPECT_TRUE(status_line().contains(QLatin1String(kGone))) << status_line().toStdString();
}

// The operator's keying is the operator's: the line going leaves MOX and
// Tune keyed, and a client that keyed and unkeyed leaves nothing to undo.
TEST_F(CatPortGone, KeyingByMoxTuneOrAnUnkeyedClientStaysAsItIs)
{
    struct Case {
        const char *name;
        const char *button;  // null: the client keys and unkeys itself
        bool keyed_after;
    };
    const Case cases[] = {
        {"MOX", "MoxButton", true},
        {"TUN", "TuneButton", true},
        {"CAT TX then RX", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.button) {
            window->findChild<QPushButton *>(c.button)->click();
        } else {
            client->send("TX;");
            ASSERT_TRUE(panel_wait_for([] { return !receiving; }));
            client->send("RX;");
        }
        ASSERT_TRUE(panel_wait_for([&] { return receiving == !c.keyed_after; }));
        ASSERT_NO_FATAL_FAILURE(unplug_client());
        QApplication::processEvents();  // the server's word on its port
        EXPECT_EQ(!receiving, c.keyed_after);
        EXPECT_FALSE(log.has(kGone));
        if (c.button)
            window->findChild<QPushButton *>(c.button)->click();
        ASSERT_TRUE(panel_wait_for([] { return bool(receiving); }));
        ASSERT_NO_FATAL_FAILURE(plug_client());
        ASSERT_TRUE(panel_wait_for([] { return digio_instance->PortOpen(); }));
    }
}

// The client keyed, then the operator took over with MOX: the line going
// leaves MOX keyed.
TEST_F(CatPortGone, MoxPressedOverACatKeyingKeepsTheRadioKeyedWhenTheLineGoes)
{
    client->send("TX;");
    ASSERT_TRUE(panel_wait_for([] { return !receiving; }));
    QPushButton *mox = window->findChild<QPushButton *>("MoxButton");
    mox->click();  // unkeys
    ASSERT_TRUE(panel_wait_for([] { return bool(receiving); }));
    mox->click();  // keys, by MOX
    ASSERT_TRUE(panel_wait_for([] { return !receiving; }));
    ASSERT_NO_FATAL_FAILURE(unplug_client());
    QApplication::processEvents();
    EXPECT_FALSE(receiving);
    EXPECT_FALSE(log.has(kGone));
    mox->click();
}

}  // namespace
