// The CAT server end to end: a pseudo-terminal pair whose one end is linked
// as the server's "COM3" in the settings folder, the server on its worker
// thread, and a CAT client on the other end.
#include "control/digio.h"
#include "control/digio_commands.h"

#include "core/settings.h"
#include "core/worker.h"
#include "tests/support/log_capture.h"
#include "tests/peers/cat_client/cat_client.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <random>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kReplyMs = 3000;
constexpr int kAppearMs = 10000;  // a retry each second takes a port that appears

// Lives on the GUI thread, so the server's signals reach it queued, as they
// reach the main window.
class Relay : public QObject {
    Q_OBJECT
signals:
    void BandChange(int direction);
    void SetTxRx(int mode);
    void VfoAFrequencyChanged(double frequency);
    void VfoBFrequencyChanged(double frequency);
    void VfoCFrequencyChanged(double frequency);
    void VfoAModeChanged(int mode);
    void SplitChanged(bool on);
    void PortFailureChanged(int com, const QString &reason);
};

bool wait_for(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return condition();
}

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CatServer : public ::testing::Test {
protected:
    ScopedHome home;
    LogCapture log;
    std::unique_ptr<CatClient> client;
    std::unique_ptr<DigioClass> digio;
    std::unique_ptr<Worker> worker;
    Relay relay;
    char slave_name[128] = {};

    // Whether this process holds the server's end of the line open.
    bool server_end_open() const
    {
        const QDir fds("/proc/self/fd");
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == QString::fromLatin1(slave_name))
                return true;
        }
        return false;
    }

    void SetUp() override
    {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
        ::close(slave);  // the server opens it by name
        client = std::make_unique<CatClient>(master);
        ASSERT_TRUE(QFile::link(slave_name, home.settingsFolder() + "COM3"));

        digio_set_serial_settings({true, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1
        digio = std::make_unique<DigioClass>();
        digio_instance = digio.get();
        digio->SetVfoAFrequency(14074000.0);
        digio->SetVfoBFrequency(7074000.0);
        digio->SetRxMode(1);  // USB
        digio->SetSMeter(57);
        digio->SetSMeterDbm(-73.0);  // S9
        for (const char *name : {"BandChange(int)", "SetTxRx(int)", "VfoAFrequencyChanged(double)",
                                 "VfoBFrequencyChanged(double)", "VfoCFrequencyChanged(double)",
                                 "VfoAModeChanged(int)", "SplitChanged(bool)",
                                 "PortFailureChanged(int,QString)"}) {
            const QByteArray signal = QByteArray("2") + name;
            ASSERT_TRUE(QObject::connect(digio.get(), signal.constData(), &relay, signal.constData()));
        }
        start_server();
        ASSERT_TRUE(wait_for([&] { return digio->PortOpen(); }, kReplyMs));
    }

    void TearDown() override
    {
        stop_server();
        digio_instance = nullptr;
        EXPECT_FALSE(log.has("another thread")) << log.lines().join("\n").toStdString();
    }

    // As the DIGIO dialog changes them while the server runs.
    static void set_port_enabled(bool on)
    {
        SerialPortSettings serial = digio_serial_settings();
        serial.PortEnabled = on;
        digio_set_serial_settings(serial);
    }
    static void set_port(int index)
    {
        SerialPortSettings serial = digio_serial_settings();
        serial.Port = index;
        digio_set_serial_settings(serial);
    }

    void start_server()
    {
        worker = std::make_unique<Worker>(WORKER_DIGIO);
        digio_worker = worker.get();
        worker->start();
    }

    void stop_server()
    {
        if (!worker)
            return;
        EXPECT_TRUE(worker->stop());
        EXPECT_TRUE(worker->wait_for_thread(kReplyMs));
        worker.reset();
        digio_worker = nullptr;
    }

    // What the server sends for a command: everything before the replies to
    // two reads sent after it, so a command without reply shows as "". The
    // end mark is a pair of replies, which no command under test ends with:
    // a single reply as the mark would end the read early when the command
    // itself gets that reply, and leave the mark for the next exchange.
    std::string exchange(const std::string &command)
    {
        static const std::string kMark = "FC00000000000;ID019;";
        client->send(command + "FC;ID;");
        std::string got = client->read_until(kMark, kReplyMs);
        if (got.size() < kMark.size() || got.substr(got.size() - kMark.size()) != kMark)
            return "no answer: " + got;
        return got.substr(0, got.size() - kMark.size());
    }
};

struct Served {
    const char *command;
    const char *reply;
};

// Every served command with the state above: VFO A 14.074 MHz, VFO B
// 7.074 MHz, USB, S-meter 57 at S9, split off until "FR0;FT1;" sets it.
const Served kServed[] = {
    {"AI;", "AI0;"}, {"AI0;", ""}, {"AI1;", ""}, {"AI12;", "?;"},
    {"FA;", "FA00014074000;"}, {"FB;", "FB00007074000;"}, {"FC;", "FC00000000000;"},
    {"FR;", "FR0;"}, {"FT;", "FT0;"},
    {"FR0;", ""}, {"FT1;", ""}, {"FT;", "FT1;"}, {"IF;", "IF00014074000000000000000000020010000;"},
    {"FR1;", ""}, {"FR;", "FR1;"}, {"FT;", "FT0;"}, {"FT0;", ""}, {"FT;", "FT0;"},
    {"FR0;", ""}, {"FT0;", ""}, {"FT;", "FT0;"}, {"FT12;", "?;"}, {"FR12;", "?;"},
    {"ID;", "ID019;"}, {"IF;", "IF00014074000000000000000000020000000;"}, {"PS;", "PS1;"},
    {"MD;", "MD2;"}, {"MD12;", "?;"},
    {"RC;", ""}, {"RD;", "RD0;"}, {"RM;", "RM0000;"}, {"RU;", "RU0;"}, {"RT;", "RT0;"},
    {"SA;", "SA000000000000000;"}, {"SA0;", "?;"}, {"SD;", "SD0057;"}, {"SM;", "SM0057;"}, {"SM0;", "SM00015;"},
    {"BU;", ""}, {"BD;", ""}, {"RX;", "RX0;"}, {"TX;", ""}, {"TX1;", ""},
    {"FA00007074000;", ""}, {"FB02304000000;", ""}, {"FC00000000001;", ""}, {"MD2;", ""},
};

TEST_F(CatServer, EveryServedCommandGetsItsReply)
{
    for (const Served &s : kServed)
        EXPECT_EQ(exchange(s.command), s.reply) << s.command;
}

TEST(CatServerTable, TheTableAboveCoversEveryRowOfTheServersTable)
{
    for (int i = 0; i < digio_command_count; ++i) {
        const std::string name = digio_commands[i].name;
        bool read = false, set = digio_commands[i].set == nullptr;
        for (const Served &s : kServed) {
            const std::string command = s.command;
            if (command.compare(0, 2, name) != 0)
                continue;
            read = read || command.size() == 3;
            set = set || int(command.size()) == 3 + digio_commands[i].set_width;
        }
        EXPECT_TRUE(read) << name << " read form untested";
        EXPECT_TRUE(set) << name << " set form untested";
    }
}

TEST_F(CatServer, UnknownAndMalformedCommandsGetQuestionMarkAndChangeNothing)
{
    QSignalSpy any_frequency(&relay, SIGNAL(VfoAFrequencyChanged(double)));
    QSignalSpy any_mode(&relay, SIGNAL(VfoAModeChanged(int)));
    QSignalSpy any_txrx(&relay, SIGNAL(SetTxRx(int)));
    QSignalSpy any_band(&relay, SIGNAL(BandChange(int)));
    QSignalSpy any_split(&relay, SIGNAL(SplitChanged(bool)));
    const char *malformed[] = {
        "XX;", ";", "F;", "fa;", "IDX;", "BU1;", "RX0;", "IF0;",
        "FA-0000000000;",   // not digits
        "FA000070740001;",  // twelve digits
        "FA7074000;",       // too short
        "FA0000707400A;", "MD0;", "MD8;", "MDx;", "MD:;", "MD10;", "TXA;", "TX12;", "TX2;", "TX5;", "AIx;",
        "AI4;", "AI7;", "AI12;", "SM1;", "SM12;", "SA0;", "SA00;",
        "FT2;", "FTx;", "FR2;", "FRx;", "PS0;", "PS1;", "XT;", "RT1;", "TY;", "PC;",
        "\x01\xff\x80;",
    };
    for (const char *command : malformed)
        EXPECT_EQ(exchange(command), "?;") << command;
    EXPECT_EQ(exchange("MD;"), "MD2;");
    EXPECT_EQ(exchange("IF;"), "IF00014074000000000000000000020000000;");
    EXPECT_EQ(exchange("FT;"), "FT0;");
    QCoreApplication::processEvents();
    EXPECT_EQ(any_frequency.count(), 0);
    EXPECT_EQ(any_mode.count(), 0);
    EXPECT_EQ(any_txrx.count(), 0);
    EXPECT_EQ(any_band.count(), 0);
    EXPECT_EQ(any_split.count(), 0);
}

TEST_F(CatServer, SetCommandsReachTheMainWindowSignals)
{
    QSignalSpy vfo_a(&relay, SIGNAL(VfoAFrequencyChanged(double)));
    QSignalSpy vfo_b(&relay, SIGNAL(VfoBFrequencyChanged(double)));
    QSignalSpy vfo_c(&relay, SIGNAL(VfoCFrequencyChanged(double)));
    QSignalSpy mode(&relay, SIGNAL(VfoAModeChanged(int)));
    QSignalSpy txrx(&relay, SIGNAL(SetTxRx(int)));
    QSignalSpy band(&relay, SIGNAL(BandChange(int)));
    QSignalSpy split(&relay, SIGNAL(SplitChanged(bool)));

    client->send("FA00007074000;FB02304000000;FC99999999999;BU;BD;FT1;FR0;FT0;TX1;RX;TX;TX0;");
    // However the window's turns cut them, the last of each value and every
    // change of transmit state, in order.
    const auto changes = [&] {
        std::vector<int> seen;
        for (const QList<QVariant> &signal : txrx)
            if (seen.empty() || seen.back() != signal[0].toInt())
                seen.push_back(signal[0].toInt());
        return seen;
    };
    ASSERT_TRUE(wait_for([&] { return changes() == std::vector<int>{1, 0, 1} && band.count() == 2; }, kReplyMs));
    ASSERT_EQ(vfo_a.count(), 1);
    EXPECT_EQ(vfo_a[0][0].toDouble(), 7074000.0);
    ASSERT_EQ(vfo_b.count(), 1);
    EXPECT_EQ(vfo_b[0][0].toDouble(), 2304000000.0);
    ASSERT_EQ(vfo_c.count(), 1);
    EXPECT_EQ(vfo_c[0][0].toDouble(), 99999999999.0);
    EXPECT_EQ(band[0][0].toInt(), 1);
    EXPECT_EQ(band[1][0].toInt(), -1);
    // Split is the transmit VFO against the receive VFO, A here: on, then off.
    ASSERT_GE(split.count(), 1);
    EXPECT_LE(split.count(), 2);
    EXPECT_FALSE(split.back()[0].toBool());
    EXPECT_EQ(client->read_until("RX0;", kReplyMs), "RX0;");  // the only reply of them all

    // A frequency set leaves the server's copy to the main window's setter.
    EXPECT_EQ(exchange("FA;"), "FA00014074000;");
    EXPECT_EQ(mode.count(), 0);
}

// A burst of sets while the window is busy: each read after it answers what
// the window will show, and the window's next turn gets the last of a run of
// modes once, every VFO set, every change of transmit state in order and
// every band step.
TEST_F(CatServer, ABurstOfSetsReachesTheWindowMergedAndReadsBackAtOnce)
{
    QSignalSpy vfo_a(&relay, SIGNAL(VfoAFrequencyChanged(double)));
    QSignalSpy mode(&relay, SIGNAL(VfoAModeChanged(int)));
    QSignalSpy txrx(&relay, SIGNAL(SetTxRx(int)));
    QSignalSpy band(&relay, SIGNAL(BandChange(int)));
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += i % 2 ? "MD2;" : "MD6;";
    // A VFO set may change band or be kept in its memory: none merges.
    burst += "FA00007074000;FA00014074000;TX;RX;TX;";
    // No window turn meanwhile: the test's thread does not run its events.
    client->send(burst);
    EXPECT_EQ(exchange("FA;MD;IF;"), "RX0;FA00014074000;MD2;IF00014074000000000000000000120000000;");
    // Band steps come after the reads: a read behind a step waits for the
    // window to make it, since the band's memory decides what it shows.
    client->send("BU;BU;");
    ASSERT_TRUE(wait_for([&] { return band.count() == 2; }, kReplyMs));
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode[0][0].toInt(), 1);
    ASSERT_EQ(vfo_a.count(), 2);
    EXPECT_EQ(vfo_a[0][0].toDouble(), 7074000.0);
    EXPECT_EQ(vfo_a[1][0].toDouble(), 14074000.0);
    ASSERT_EQ(txrx.count(), 3);
    EXPECT_EQ(txrx[0][0].toInt(), 1);
    EXPECT_EQ(txrx[1][0].toInt(), 0);
    EXPECT_EQ(txrx[2][0].toInt(), 1);
    EXPECT_EQ(band.count(), 2);
    // Applied: the reads are the window's copy again, which only its
    // setters change.
    EXPECT_EQ(exchange("FA;"), "FA00014074000;");
}

TEST_F(CatServer, TransmitStateAndModeShowInTheReplies)
{
    QSignalSpy mode(&relay, SIGNAL(VfoAModeChanged(int)));
    EXPECT_EQ(exchange("TX1;IF;"), "IF00014074000000000000000000120000000;");
    EXPECT_EQ(exchange("RX;IF;"), "RX0;IF00014074000000000000000000020000000;");

    // "3" is CW: CWL above 10 MHz, CWH below; both read back as 3.
    EXPECT_EQ(exchange("MD3;MD;"), "MD3;");
    ASSERT_TRUE(wait_for([&] { return mode.count() == 1; }, kReplyMs));
    EXPECT_EQ(mode[0][0].toInt(), 3);
    digio->SetVfoAFrequency(7030000.0);
    EXPECT_EQ(exchange("MD3;MD;"), "MD3;");
    ASSERT_TRUE(wait_for([&] { return mode.count() == 2; }, kReplyMs));
    EXPECT_EQ(mode[1][0].toInt(), 4);
    EXPECT_EQ(exchange("MD6;MD;"), "MD6;");
    EXPECT_EQ(exchange("MD9;IF;"), "IF00007030000000000000000000090000000;");

    digio->SetSMeter(114);
    EXPECT_EQ(exchange("SM;SD;"), "SM0114;SD0114;");
    digio->SetVfoAFrequency(2304000000.4);
    EXPECT_EQ(exchange("FA;"), "FA02304000000;");
}

TEST_F(CatServer, OverLongInputWithoutSemicolonIsDiscarded)
{
    QSignalSpy txrx(&relay, SIGNAL(SetTxRx(int)));
    // The first 32 bytes begin with TX: taken as a command they would key the transmitter.
    // The ";" that ends the run is answered as a command no row serves.
    EXPECT_EQ(exchange("TX" + std::string(3000, '1') + ";"), "?;");
    EXPECT_EQ(exchange("garbage without end" + std::string(200, '#') + ";FA;"), "?;FA00014074000;");
    EXPECT_EQ(exchange("TX" + std::string(71, '1') + ";"), "?;");  // 73 bytes
    QCoreApplication::processEvents();
    EXPECT_EQ(txrx.count(), 0);
    EXPECT_EQ(log.count("without \";\" discarded"), 1);
}

TEST_F(CatServer, LineNoiseThenSilenceLeavesTheNextCommandHeard)
{
    QSignalSpy txrx(&relay, SIGNAL(SetTxRx(int)));
    client->send(std::string(10000, '\xAA'));  // a burst of noise without ";"
    ASSERT_TRUE(wait_for([&] { return log.has("without \";\" discarded"); }, kReplyMs));
    QThread::msleep(2000);  // more than the second of silence that ends it
    client->send("TX;");
    ASSERT_TRUE(wait_for([&] { return txrx.count() == 1; }, kReplyMs));
    EXPECT_EQ(txrx[0][0].toInt(), 1);
    EXPECT_EQ(exchange("IF;"), "IF00014074000000000000000000120000000;");
}

TEST_F(CatServer, PartialCommandFollowedBySilenceIsDropped)
{
    QSignalSpy txrx(&relay, SIGNAL(SetTxRx(int)));
    client->send("TX1");
    QThread::msleep(1500);
    EXPECT_EQ(exchange(";"), "?;");  // the late ";" alone
    QCoreApplication::processEvents();
    EXPECT_EQ(txrx.count(), 0);
}

TEST_F(CatServer, GarbageFloodNeitherStallsTheServerNorItsStop)
{
    // Non-blocking, so the flood ends even when nobody reads the line any more.
    fcntl(client->fd(), F_SETFL, fcntl(client->fd(), F_GETFL) | O_NONBLOCK);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::string junk(512, 'Z');
        while (flooding) {
            if (!client->send(junk))
                QThread::usleep(200);
        }
    });
    QThread::msleep(300);
    QElapsedTimer timer;
    timer.start();
    stop_server();
    EXPECT_LT(timer.elapsed(), 3000);
    flooding = false;
    flood.join();
}

// A client that writes a burst and reads as the replies come gets every one
// of them, in order, however far the replies run ahead of its reading.
TEST_F(CatServer, BurstOfReadsGetsEveryReplyInOrder)
{
    constexpr int kReads = 3000;
    std::string burst;
    for (int i = 0; i < kReads; ++i)
        burst += "FA;";
    // Written from its own thread: the line holds only part of the burst
    // while the replies wait to be read.
    std::thread writer([&] { client->send(burst); });
    std::string expected;
    for (int i = 0; i < kReads; ++i)
        expected += "FA00014074000;";
    const std::string got = client->read_until(expected, 30000);
    writer.join();
    EXPECT_EQ(got.size() / 14, size_t(kReads)) << got.size() << " bytes of replies";
    EXPECT_TRUE(got == expected) << got.substr(0, 200);
    EXPECT_FALSE(log.has("reads no replies"));
}

// The limit for a peer that reads nothing: its replies are dropped and that
// is logged once; once it reads again it is answered again.
TEST_F(CatServer, ClientThatReadsNothingIsToldOnceAndAnsweredWhenItReads)
{
    std::string burst;
    for (int i = 0; i < 20000; ++i)
        burst += "FA;";
    std::thread writer([&] { client->send(burst); });
    ASSERT_TRUE(wait_for([&] { return log.has("reads no replies"); }, 10000));
    writer.join();
    // What the line held is read away; then a plain exchange.
    client->read_for(1500);
    EXPECT_EQ(exchange("ID;"), "ID019;");
    EXPECT_EQ(log.count("reads no replies"), 1) << log.lines().join("\n").toStdString();
}

// Random bytes as fast as the line takes them for five seconds, then a quiet
// gap: the command after the gap is heard on its own, whatever the noise left
// buffered in the port, from a client that read the noise's answers as they
// came and from one that read none of them until the gap.
TEST_F(CatServer, CommandAfterNoiseAndAQuietGapGetsItsReply)
{
    for (const bool read_during_noise : {true, false}) {
        SCOPED_TRACE(read_during_noise ? "answers read during the noise" : "answers left unread");
        std::mt19937 random(46);
        std::atomic<bool> reading{read_during_noise};
        std::thread reader([&] {
            while (reading)
                client->read_for(50);
        });
        QElapsedTimer noise;
        noise.start();
        std::string chunk(4096, '\0');
        while (noise.elapsed() < 5000) {
            for (char &c : chunk)
                c = char(random() & 0xff);
            client->send(chunk);
        }
        QThread::msleep(1500);
        reading = false;
        reader.join();
        client->read_for(200);  // the answers still on the line
        client->send("FA;");
        EXPECT_EQ(client->read_until("FA00014074000;", kReplyMs), "FA00014074000;");
    }
}

TEST_F(CatServer, DisablingThePortClosesItAndEnablingReopensIt)
{
    EXPECT_TRUE(server_end_open());
    set_port_enabled(false);
    ASSERT_TRUE(wait_for([&] { return log.has("DIGIO port COM3 closed"); }, kReplyMs));
    EXPECT_FALSE(digio->PortOpen());
    EXPECT_FALSE(server_end_open());
    QThread::msleep(1200);  // stays closed while disabled
    EXPECT_FALSE(server_end_open());

    set_port_enabled(true);
    ASSERT_TRUE(wait_for([&] { return log.count("DIGIO port COM3 opened successfully") == 2; },
                         kReplyMs));
    EXPECT_TRUE(server_end_open());
    EXPECT_EQ(exchange("RM;"), "RM0000;");
}

TEST_F(CatServer, NextServerThreadReopensThePortOnItsOwnThread)
{
    EXPECT_EQ(exchange("FA;"), "FA00014074000;");
    stop_server();
    EXPECT_TRUE(log.has("digio Thread terminating"));
    EXPECT_FALSE(digio->PortOpen());
    start_server();
    ASSERT_TRUE(wait_for([&] { return digio->PortOpen(); }, kReplyMs));
    EXPECT_EQ(exchange("FB;"), "FB00007074000;");
}

TEST_F(CatServer, LostPeerNeverSpinsAndTheStopIsAcknowledged)
{
    EXPECT_EQ(exchange("ID;"), "ID019;");
    const double cpu_before = cpu_seconds();
    // The far end of the line goes away, and with it the line's name, as an
    // unplugged adapter's does. The name goes first: the terminal's number is
    // free once the server lets go of it, and a test running beside this one
    // may be given it, so a reopen by the old name would read that test's line.
    ASSERT_TRUE(QFile::remove(home.settingsFolder() + "COM3"));
    client->close();
    QThread::msleep(2500);
    const double cpu_used = cpu_seconds() - cpu_before;
    const std::string lines = log.lines().join("\n").toStdString();
    EXPECT_LT(cpu_used, 0.5) << "the server spun on the lost line\n" << lines;
    // Reopened each second, and told at most once that it does not open.
    EXPECT_LE(log.count("could not be opened"), 1) << lines;
    EXPECT_EQ(log.count("opened successfully"), 1) << lines;
    QElapsedTimer timer;
    timer.start();
    stop_server();
    EXPECT_LT(timer.elapsed(), 3000);
}

// Lets queued signals arrive for the whole of `ms`.
void run_events_for(int ms)
{
    wait_for([] { return false; }, ms);
}

// Tried again each second while it fails, told once: one log line and one
// signal to the window, however long it fails; taken when it appears.
TEST_F(CatServer, PortThatCannotBeOpenedIsToldOnceAndTakenWhenItAppears)
{
    stop_server();
    set_port(8);  // COM9: no such link, no such device
    QSignalSpy told(&relay, SIGNAL(PortFailureChanged(int,QString)));
    const double cpu_before = cpu_seconds();
    start_server();
    ASSERT_TRUE(wait_for([&] { return told.count() == 1; }, kReplyMs));
    EXPECT_EQ(told[0][0].toInt(), 9);
    EXPECT_EQ(told[0][1].toString(), "no such port");
    run_events_for(3500);
    const std::string lines = log.lines().join("\n").toStdString();
    EXPECT_EQ(log.count("could not be opened"), 1) << lines;
    EXPECT_EQ(log.count("DIGIO port COM9 could not be opened: no such port"), 1) << lines;
    EXPECT_EQ(told.count(), 1);
    EXPECT_LT(cpu_seconds() - cpu_before, 0.5) << "the server spun on the missing port";

    ASSERT_TRUE(QFile::link(slave_name, home.settingsFolder() + "COM9"));
    ASSERT_TRUE(wait_for([&] { return digio->PortOpen(); }, kAppearMs));
    ASSERT_TRUE(wait_for([&] { return told.count() == 2; }, kReplyMs));
    EXPECT_EQ(told[1][1].toString(), "");
    EXPECT_EQ(exchange("FA;"), "FA00014074000;");
}

// Another port that does not open either is a change, told once more; a
// port no longer wanted takes its failure with it.
TEST_F(CatServer, EachChangeOfAFailingPortIsToldOnce)
{
    stop_server();
    set_port(8);  // COM9
    QSignalSpy told(&relay, SIGNAL(PortFailureChanged(int,QString)));
    start_server();
    ASSERT_TRUE(wait_for([&] { return told.count() == 1; }, kReplyMs));
    set_port(9);  // COM10
    ASSERT_TRUE(wait_for([&] { return told.count() == 2; }, kReplyMs));
    EXPECT_EQ(told[1][0].toInt(), 10);
    EXPECT_EQ(told[1][1].toString(), "no such port");
    set_port_enabled(false);
    ASSERT_TRUE(wait_for([&] { return told.count() == 3; }, kReplyMs));
    EXPECT_EQ(told[2][1].toString(), "");
    run_events_for(1500);
    EXPECT_EQ(told.count(), 3);
    EXPECT_EQ(log.count("could not be opened"), 2);
    EXPECT_EQ(log.count("DIGIO port COM10 could not be opened: no such port"), 1);

    // A server that ends tells its failure gone too.
    set_port_enabled(true);
    ASSERT_TRUE(wait_for([&] { return told.count() == 4; }, kReplyMs));
    stop_server();
    ASSERT_TRUE(wait_for([&] { return told.count() == 5; }, kReplyMs));
    EXPECT_EQ(told[4][1].toString(), "");
    EXPECT_EQ(log.count("could not be opened"), 3);
}

TEST_F(CatServer, NoPortChosenOpensNothingAndLogsNothing)
{
    stop_server();
    set_port(-1);
    start_server();
    QThread::msleep(1200);
    EXPECT_FALSE(digio->PortOpen());
    EXPECT_FALSE(log.has("COM0"));
}

TEST(CatServerObject, StartsInReceiveWithThePortClosedAndEntersItsBody)
{
    worker_set_body(WORKER_DIGIO, nullptr);
    DigioClass digio;
    EXPECT_FALSE(digio.Transmitting());
    EXPECT_FALSE(digio.PortOpen());
    EXPECT_EQ(digio.VfoCFrequency(), 0.0);
    EXPECT_EQ(digio.SMeter(), 0);
    EXPECT_NE(worker_body(WORKER_DIGIO), nullptr);
}

}  // namespace

#include "digio_server_test.moc"
