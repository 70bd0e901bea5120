// The engine against a fake radio on a pseudo-terminal linked as COM5.
#include "core/settings.h"
#include "platform/serial/serial_open_failure.h"
#include "platform/serial/serial_port_name.h"
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_report.h"
#include "tests/radio/rigfile/rig_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The TS-2000's IF answer: 14.195 MHz, RIT +50 Hz on, transmitting USB on
// VFO A, split on.
const char *const kIfAnswer = "(IF00014195000" "00000" "+0050" "1" "0" "0" "00" "1" "2" "0" "0" "1" "0" "00" "0" ";)";

// Turns pairs of expected command and reply into the radio's script. A null reply becomes an empty
// one, for commands the radio takes without answering.
QList<RigExchange> script(std::initializer_list<std::pair<const char *, const char *>> lines)
{
    QList<RigExchange> exchanges;
    for (const auto &[expect, reply] : lines)
        exchanges.append({rig_bytes(expect), reply ? rig_bytes(reply) : QByteArray()});
    return exchanges;
}

class RigSession : public testing::TestWithParam<RigReplyPace> {
protected:
    RigBench bench;
};

std::string pace_name(const testing::TestParamInfo<RigReplyPace> &info)
{
    return info.param == RigReplyPace::Burst ? "Burst" : "BytePerByte";
}

} // namespace

TEST_P(RigSession, Ts2000InitStatusAndFrequency)
{
    // The script follows the order in which the engine sends: init commands, status commands, then
    // the set command. It has to run before the port is opened, as the fake radio provides COM5.
    bench.start_rig(script({{"(AI0;)", nullptr},
                            {"(ID;)", "(ID019;)"},
                            {"(IF;)", kIfAnswer},
                            {"(FA;)", "(FA00014195000;)"},
                            {"(FB;)", "(FB00007050000;)"},
                            {"(PT;)", "(PT08;)"},
                            {"(FA00014200000;)", nullptr}}),
                    GetParam());
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    OpenOmniRigPort();
    EXPECT_EQ(RunOmniRigInit(), 0);
    EXPECT_EQ(RunOmniRigStatus(), 0);
    EXPECT_EQ(SetOmniRigFrequency(1420000), 0);

    // The set command takes 10 Hz units and a fixed last digit: 14.2 MHz in Hz.
    const QByteArray sent = "AI0;ID;IF;FA;FB;PT;FA00014200000;";
    // The set command has no answer to wait for, so its last bytes may still be on their way when
    // the call returns. The wait gives them time to arrive.
    EXPECT_EQ(bench.rig().wait_received(int(sent.size()), 2000), sent);
    EXPECT_EQ(bench.rig().mismatches(), 0);
    // Cut from offset 2 of the IF answer, 11 digits long, with its leading zeros kept.
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "00014195000");
    EXPECT_STREQ(omnirig_value_texts[pmRitOffset], "+0050");
    EXPECT_STREQ(omnirig_value_texts[pmFreqA], "00014195000");
    EXPECT_STREQ(omnirig_value_texts[pmFreqB], "00007050000");
    EXPECT_STREQ(omnirig_value_texts[pmPitch], "08");
    // On and off are separate flags decoded from the same character, so each pair is checked both
    // ways.
    EXPECT_TRUE(omnirig_flag_states[pmRitOn]);
    EXPECT_FALSE(omnirig_flag_states[pmRitOff]);
    EXPECT_TRUE(omnirig_flag_states[pmTx]);
    EXPECT_FALSE(omnirig_flag_states[pmRx]);
    // The mode digit 2 comes right after the transmit digit in the answer and stands for USB.
    EXPECT_TRUE(omnirig_flag_states[pmSSB_U]);
    EXPECT_FALSE(omnirig_flag_states[pmCW_U]);
    EXPECT_TRUE(omnirig_flag_states[pmVfoA]);
    EXPECT_TRUE(omnirig_flag_states[pmSplitOn]);
}

TEST_P(RigSession, BinaryRigInitStatusAndFrequency)
{
    bench.start_rig(script({{"FEFE58E01900FD", "FEFEE058190042FD"},
                            {"FEFE58E003FD", "FEFEE058030050211400FD"},
                            {"00000000E7", "81"},
                            {"0000000003", "0142000002"},
                            {"0000000001", nullptr}}),
                    GetParam());
    LoadOmniRigFile(QStringLiteral("HEX-TEST.ini"), 0);
    OpenOmniRigPort();
    RunOmniRigInit();
    RunOmniRigStatus();
    // The set command 00 00 00 00 01 gets 1420000 as four BCD bytes in front of its last byte, so
    // 01 42 00 00 01 goes out.
    EXPECT_EQ(SetOmniRigFrequency(1420000), 0);

    const QByteArray sent = rig_bytes("FEFE58E01900FD" "FEFE58E003FD" "00000000E7" "0000000003" "0142000001");
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(bench.rig().wait_received(int(sent.size()), 2000).toHex(), sent.toHex());
    // The five bytes 00 50 21 14 00 inside the frame, lowest byte first, read backwards.
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "0014215000");
    // From the reply 01 42 00 00 02: the first four bytes are the frequency, and the last one, 02,
    // sets pmCW_U.
    EXPECT_STREQ(omnirig_value_texts[pmFreqA], "01420000");
    // The one-byte reply 81 has its top bit set, which pmTx asks for and pmRx rules out.
    EXPECT_TRUE(omnirig_flag_states[pmTx]);
    EXPECT_FALSE(omnirig_flag_states[pmRx]);
    EXPECT_TRUE(omnirig_flag_states[pmCW_U]);
    EXPECT_FALSE(omnirig_flag_states[pmSSB_U]);
}

// Each session runs with replies in one piece and byte by byte, so the engine may not count on a
// whole answer arriving in a single read.
INSTANTIATE_TEST_SUITE_P(Pace, RigSession, testing::Values(RigReplyPace::Burst, RigReplyPace::BytePerByte),
                         pace_name);

TEST(RigPort, TraceOfCommandsAndReplies)
{
    RigBench bench;
    bench.start_rig(script({{"FEFD", "FF01"}, {"(IF;)", "(IX;)"}}));
    LoadOmniRigFile(QStringLiteral("Trace.ini"), 1);
    // The load writes its own part of the trace, which another test covers. Its length is noted
    // here so that only what follows is compared.
    const QByteArray loaded = bench.trace();
    OpenOmniRigPort();
    RunOmniRigInit();
    RunOmniRigStatus();
    // The reply FF 01 under the mask FF 00 gives FF 00, equal to the bits, so pmTx is traced as
    // true. The number in brackets is a count of bytes, also where the bytes are shown as hex.
    EXPECT_EQ(bench.trace().mid(loaded.size()),
              "Command( 2)  :FEFD\nReply( 2)    :FF01\n"
              "\nFlag1\nReply( 2) : FF01\nMask( 2)  : FF00\nBits( 2)  : FF00\npmTx : true\n\n"
              "Command( 3)  :IF;\nReplyEnd( 3) :IX;\nValidate( 3) :I.;\n\n");
}

TEST(RigPort, SilentRigEndsEachCommandWithinItsBound)
{
    RigBench bench;
    // The radio recognises the command but sends nothing back, so the engine can only stop by its
    // own time limit.
    bench.start_rig(script({{"FEFE58E01900FD", nullptr}}));
    LoadOmniRigFile(QStringLiteral("HEX-TEST.ini"), 1);
    OpenOmniRigPort();
    uint8_t reply[kOmniRigReplySize];
    QElapsedTimer timer;
    timer.start();
    // Silence is not reported through the return value, which is 0 here too; the trace is where it
    // shows.
    EXPECT_EQ(IssueOmniRigCommand(omnirig_init_commands[0], reply), 0);
    EXPECT_LT(timer.elapsed(), 3000);
    // The exchange counts as answered although its reply is empty, which proves that the command
    // reached the radio.
    EXPECT_EQ(bench.rig().answered(), 1);
    EXPECT_TRUE(bench.trace().endsWith("ReplyEnd( 0) :\nNo Reply was Received\n\n"));
}

TEST(RigPort, ReplyWithoutItsEndByteStopsAtTheBuffer)
{
    RigBench bench;
    // Seventy bytes without the end byte FD, more than the reply buffer takes, so reading has to
    // stop on length.
    const QByteArray endless(70, '\x11');
    bench.start_rig({{rig_bytes("FEFE58E003FD"), endless}});
    LoadOmniRigFile(QStringLiteral("HEX-TEST.ini"), 1);
    OpenOmniRigPort();
    // A marker that any decoding would overwrite; it must survive, since this reply does not fit
    // the command.
    std::strcpy(omnirig_value_texts[pmFreq], "kept");
    uint8_t reply[kOmniRigReplySize];
    const QByteArray before = bench.trace();
    IssueOmniRigCommand(omnirig_status_commands[0], reply);
    // Of the 70 bytes 64 are kept. Each 0x11 is traced as the two digits 11, so the expected text
    // is built from 64 ones, each doubled.
    EXPECT_EQ(bench.trace().mid(before.size()),
              "Command( 6)  :FEFE58E003FD\nReplyEnd(64) :" + QByteArray(64, '1').replace('1', "11") + "\n\n");
    EXPECT_STREQ(omnirig_value_texts[pmFreq], "kept");
}

TEST(RigPort, WriteOnlyCommandsAndTheFirstGap)
{
    RigBench bench;
    bench.start_rig(script({{"(A;)", nullptr}, {"(B;)", nullptr}, {"(C;)", nullptr}}));
    LoadOmniRigFile(QStringLiteral("Gaps.ini"), 1);
    OpenOmniRigPort();
    RunOmniRigInit();
    RunOmniRigStatus();
    // None of these commands asks for an answer, so they follow one another without a wait and the
    // trace must not complain of a missing reply.
    EXPECT_EQ(bench.rig().wait_received(6, 2000), "A;B;C;");
    EXPECT_FALSE(bench.trace().contains("No Reply"));
    // The command D; comes after a gap in the section numbers, and the engine stops at the first
    // gap.
    EXPECT_FALSE(bench.trace().contains("Command( 2)  :D;"));
}

// A section skipped for a text that does not fit is no gap: the STATUS
// sections after it still go out, and the report names it.
TEST(RigPort, ASkippedStatusSectionSkipsOnlyItself)
{
    RigBench bench;
    bench.start_rig(script({{"(A;)", nullptr}, {"(C;)", nullptr}}));
    LoadOmniRigFile(QStringLiteral("SkippedStatus.ini"), 0);
    OpenOmniRigPort();
    RunOmniRigStatus();
    EXPECT_EQ(bench.rig().wait_received(4, 2000), "A;C;");
    // The section is listed by name while file_problem stays empty, because the file itself was
    // found and read.
    EXPECT_EQ(omnirig_report().skipped, QStringList{QStringLiteral("STATUS1")});
    EXPECT_TRUE(omnirig_report().file_problem.isEmpty());
}

TEST(RigPort, LineSettingsFromTheCatOptions)
{
    RigBench bench;
    // No commands are sent here, so the script is empty; the radio is only asked which speed the
    // port was set to.
    bench.start_rig({});
    // Pairs of option index and expected speed. Indexes 4 and 9 give 9600, the same as index 3.
    const std::pair<int, int> rates[] = {{0, 1200}, {3, 9600}, {4, 9600}, {6, 38400}, {7, 57600}, {9, 9600}};
    for (const auto &[index, rate] : rates) {
        EXPECT_EQ(serial_baud_rates(index), rate);
        // The index has to be set before the call, and each further open must take up the new
        // speed although the port was already open.
        cat_options.Serial.BaudRate = index;
        EXPECT_EQ(OpenOmniRigPort(), 0);
        EXPECT_EQ(bench.rig().baud_rate(), rate) << index;
    }
    EXPECT_TRUE(bench.logged(QStringLiteral("Omnirig port COM5 opened successfully")));
}

TEST(RigPort, PortThatCannotOpenOnlyTraces)
{
    RigBench bench;
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 1);
    // A failed open returns 0 as well, so the log line is what tells the two apart.
    EXPECT_EQ(OpenOmniRigPort(), 0);
    EXPECT_TRUE(bench.logged(QStringLiteral("OmniRig port COM5 could not be opened")));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunOmniRigInit(), 0);
    EXPECT_LT(timer.elapsed(), 1000);  // no reply can come, so none is waited for
    EXPECT_TRUE(bench.trace().contains("Command( 3)  :ID;\nReply( 0)    :\nNo Reply was Received\n"));
}

// The window reads why the port did not open: a missing port, one that is
// held already (as the DIGIO control port holds one), none once it opened
// or was closed.
TEST(RigPort, WhyThePortDidNotOpenIsKeptUntilItOpensOrCloses)
{
    RigBench bench;
    // No fake radio has been started, so there is no port behind the COM5 of the options.
    OpenOmniRigPort();
    EXPECT_EQ(omnirig_port_failure(), (SerialOpenFailure{5, "no such port"}));
    EXPECT_TRUE(bench.logged(QStringLiteral("OmniRig port COM5 could not be opened: no such port")));
    CloseOmniRigPort();
    // Closing clears the reason even though the port had never opened.
    EXPECT_FALSE(omnirig_port_failure().failed());

    bench.start_rig({});
    QSerialPort holder;
    // The holder must take the same device as the engine, so the COM name is translated to the
    // system's name first.
    holder.setPortName(serial_port_system_name(QStringLiteral("COM5")));
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    OpenOmniRigPort();
    EXPECT_EQ(omnirig_port_failure(), (SerialOpenFailure{5, "busy"}));
    holder.close();
    // With the holder gone the same call succeeds, and that success removes the "busy" kept from
    // the attempt before.
    OpenOmniRigPort();
    EXPECT_FALSE(omnirig_port_failure().failed());
    EXPECT_TRUE(bench.logged(QStringLiteral("Omnirig port COM5 opened successfully")));
}

TEST(RigPort, NothingIsSentAfterTheClose)
{
    RigBench bench;
    bench.start_rig(script({{"(FA00001420000;)", nullptr}}));
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    OpenOmniRigPort();
    CloseOmniRigPort();
    // The result is 0 although the port is closed: it tells that a command could be made, not that
    // it was sent.
    EXPECT_EQ(SetOmniRigFrequency(1420000), 0);
    // Asks for a single byte and expects the wait to run out, which gives a stray command 100 ms
    // to show up.
    EXPECT_EQ(bench.rig().wait_received(1, 100), "");
}

// The radio is closed on a thread of its own at power-off: the port made on
// this thread is let go there, not under its notifiers, and nothing goes out
// after the close.
TEST(RigPort, CloseFromAnotherThreadLetsThePortGoOnItsOwnThread)
{
    RigBench bench;
    bench.start_rig(script({{"(FA00001420000;)", nullptr}}));
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    OpenOmniRigPort();
    std::thread closer([] { CloseOmniRigPort(); });
    // Joined first, so the close is complete before this thread goes on and the two never touch
    // the port at once.
    closer.join();
    // The port is released through a deferred delete on the thread that made it. No event loop
    // runs in this test, so those events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SetOmniRigFrequency(1420000), 0);
    EXPECT_EQ(bench.rig().wait_received(1, 100), "");
    // Qt only warns when a notifier or timer is handled from the wrong thread, so the captured log
    // is searched for such messages.
    for (const QString &line : bench.log())
        EXPECT_FALSE(line.contains("another thread") || line.contains("different thread")) << line.toStdString();
}
