// The mcHF's rig on a pseudo-terminal that misbehaves: floods of bytes
// nobody asked for, replies nobody asked for, replies that come late. The
// port's memory stays bounded, the port is never called gone while it is
// there, and every reply is matched to the command it answers.
#include "core/settings.h"
#include "radio/drivers/mchf.h"
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_report.h"
#include "tests/radio/rigfile/rig_test_support.h"
#include "tests/support/allocator_quarantine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

constexpr int kBoundMs = 20000;

long long resident_bytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool wait_for(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QThread::msleep(5);
    return condition();
}

// "AnsweredSet.ini" sets "F<9 digits>;" in 10 Hz units and waits for a reply
// ending in ";", which it decodes by the same field: a rig that echoes the
// set tells in the trace which frequency each reply belongs to.
QByteArray set_command(int units)
{
    return QStringLiteral("F%1;").arg(units, 9, 10, QLatin1Char('0')).toLatin1();
}

struct TracedReply {
    QByteArray command;
    QByteArray decoded;  // the pmFreq text the reply gave, empty when none
};

QList<TracedReply> traced_replies(const QByteArray &trace)
{
    QList<TracedReply> replies;
    const QRegularExpression block(
        QStringLiteral("Command\\(11\\)  :(F\\d{9};)\\n[^\\n]*\\n(?:Validate[^\\n]*\\n)?(pmFreq: (\\d+)\\n)?"));
    QRegularExpressionMatchIterator it = block.globalMatch(QString::fromLatin1(trace));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        replies.append({m.captured(1).toLatin1(), m.captured(3).toLatin1()});
    }
    return replies;
}

class RigLine : public ::testing::Test {
protected:
    void open_radio(const char *rig_file = "AnsweredSet.ini", const QList<RigExchange> &startup = {})
    {
        settings_copy_text(cat_options.OmniRigFilename, sizeof cat_options.OmniRigFilename, rig_file);
        cat_options.OmniRigDebug = 1;  // the trace pairs each command with its reply
        bench.start_rig(startup + QList<RigExchange>(400, {"F?????????;", {}}));
        bench.rig().set_echo(true);
    }
    void power_on()
    {
        radio = open_mchf_device(0, "").device;
        ASSERT_NE(radio, nullptr);
    }
    // Tunes and waits for the rig to get the set.
    bool tune(int units)
    {
        radio->set_rx_frequency(0, units * 10.0);
        return wait_for([&] { return bench.rig().received().contains(set_command(units)); }, kBoundMs);
    }
    bool decoded(int units)
    {
        return wait_for([&] {
            for (const TracedReply &reply : traced_replies(bench.trace()))
                if (reply.command == set_command(units) && reply.decoded == set_command(units).mid(1, 9))
                    return true;
            return false;
        }, kBoundMs);
    }
    void TearDown() override
    {
        if (radio)
            radio->close();
        // Every reply decoded is the one its own command asked for.
        for (const TracedReply &reply : traced_replies(bench.trace())) {
            if (!reply.decoded.isEmpty()) {
                EXPECT_EQ(reply.decoded, reply.command.mid(1, 9));
            }
        }
        EXPECT_EQ(bench.rig().mismatches(), 0);
    }

    RigBench bench;
    std::unique_ptr<SdrioDevice> radio;
};

struct Flood {
    const char *name;
    std::function<QByteArray()> chunk;
};

void PrintTo(const Flood &flood, std::ostream *os)
{
    *os << flood.name;
}

class RigFlood : public RigLine, public ::testing::WithParamInterface<Flood> {};

// Ten seconds of bytes nobody asked for at the line's full rate cost the
// program no memory to speak of; then the rig answers and is tuned.
TEST_P(RigFlood, CostsNoMemoryAndTheRigIsTunedAfter)
{
    open_radio();
    bench.rig().set_flood(GetParam().chunk());
    power_on();
    ASSERT_TRUE(tune(700000));
    const long long before = resident_bytes();
    long long peak = before;
    QElapsedTimer flood;
    flood.start();
    bool told = false;
    for (int units = 700010; flood.elapsed() < 10000; units += 10) {
        radio->set_rx_frequency(0, units * 10.0);
        QThread::msleep(100);
        peak = std::max(peak, resident_bytes());
        told = told || omnirig_report().rig_unasked;
    }
    EXPECT_TRUE(told) << "the operator is told while it goes on";
    const long long flooded = bench.rig().sent_unasked();
    bench.rig().set_flood({});
    EXPECT_GT(flooded, 1000000) << "the flood reached the program";
    EXPECT_LT(peak - before, (20 + kAllocatorQuarantineMb) * 1048576) << "resident memory grew by " << (peak - before) << " bytes";

    // Told once the line is quiet again; what is still on its way is dropped.
    EXPECT_TRUE(wait_for([&] { return bench.logged(QStringLiteral("nobody asked for; dropped")); }, kBoundMs));
    EXPECT_TRUE(wait_for([] { return !omnirig_report().rig_unasked; }, kBoundMs));
    ASSERT_TRUE(tune(1420000));
    EXPECT_TRUE(decoded(1420000)) << "the rig's answer to the newest set is read as such";
    EXPECT_FALSE(bench.logged(QStringLiteral("went away")));
}

INSTANTIATE_TEST_SUITE_P(
    Rig, RigFlood,
    ::testing::Values(Flood{"Garbage", [] { return rig_sim_garbage(54); }},
                      Flood{"ReplyWithoutEnd", [] { return QByteArray("F00014200").repeated(400); }}),
    [](const ::testing::TestParamInfo<Flood> &info) { return std::string(info.param.name); });

// A rig with auto-information on answers nobody for forty seconds: its
// port is never called gone, every set still reaches it, and its status
// frames are never taken for a set's answer.
TEST_F(RigLine, UnaskedRepliesNeverCallThePortGone)
{
    open_radio("AutoInfo.ini", {{"IF;", {}}});
    bench.rig().set_unasked("IF00014195000     +00000000002000000 ;", 5);
    power_on();
    QElapsedTimer run;
    run.start();
    int units = 700000;
    while (run.elapsed() < 40000) {
        units += 10;
        ASSERT_TRUE(tune(units));
        EXPECT_FALSE(omnirig_report().port_lost);
        QThread::msleep(200);
    }
    EXPECT_TRUE(decoded(units));
    EXPECT_FALSE(bench.logged(QStringLiteral("went away")));
    EXPECT_FALSE(bench.logged(QStringLiteral("does not answer")));
}

struct Lateness {
    int delay_ms;
    bool silent;  // the rig is called silent
};

void PrintTo(const Lateness &late, std::ostream *os)
{
    *os << late.delay_ms << " ms";
}

class RigLateReply : public RigLine, public ::testing::WithParamInterface<Lateness> {};

// A rig answers each set late. Inside the reply wait it is never called
// silent; past it, it is, and its late replies are dropped, so once it
// answers in time again each reply is read for its own command.
TEST_P(RigLateReply, EachReplyIsMatchedToItsOwnCommand)
{
    open_radio();
    bench.rig().set_reply_delay_ms(GetParam().delay_ms);
    power_on();
    for (int units : {700000, 710000, 720000})
        ASSERT_TRUE(tune(units));
    ASSERT_TRUE(wait_for([&] { return bench.rig().answered() >= 3; }, kBoundMs));
    bench.rig().set_reply_delay_ms(0);
    for (int units : {1420000, 1430000}) {
        ASSERT_TRUE(tune(units));
        EXPECT_TRUE(decoded(units));
    }
    EXPECT_EQ(bench.logged(QStringLiteral("does not answer")), GetParam().silent);
    if (!GetParam().silent) {
        for (int units : {700000, 710000, 720000})
            EXPECT_TRUE(decoded(units)) << units;
    }
    radio->close();
    radio.reset();
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "001430000");
}

INSTANTIATE_TEST_SUITE_P(Rig, RigLateReply, ::testing::Values(Lateness{1900, false}, Lateness{2500, true}),
                         [](const ::testing::TestParamInfo<Lateness> &info) {
                             return std::to_string(info.param.delay_ms) + "ms";
                         });

}  // namespace
