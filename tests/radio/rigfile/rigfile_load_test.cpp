// Loading rig files: the shipped TS-2000 file, a binary fixture, sections
// that do not fit the buffers, refused file names and the trace file.
#include "radio/rigfile/omnirig.h"
#include "tests/radio/rigfile/rig_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray command_bytes(const OmniRigCommand &command)
{
    return QByteArray(reinterpret_cast<const char *>(command.command), command.command_length);
}

QByteArray validate_bytes(const OmniRigCommand &command)
{
    return QByteArray(reinterpret_cast<const char *>(command.validate), command.validate_length);
}

// Compares the whole object with a value-initialised one, so a single field left over from an
// earlier load is enough to make it false.
bool is_empty(const OmniRigCommand &command)
{
    static const OmniRigCommand empty{};
    return std::memcmp(&command, &empty, sizeof empty) == 0;
}

} // namespace

TEST(RigFileLoad, ShippedTs2000File)
{
    RigBench bench;
    // A missing or refused file also returns 0, so only the table contents below prove that the
    // file was read.
    ASSERT_EQ(LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0), 0);

    EXPECT_EQ(command_bytes(omnirig_init_commands[0]), "AI0;");
    // With neither a reply length nor an end byte the command is write-only, and the engine goes
    // on without waiting for an answer.
    EXPECT_EQ(omnirig_init_commands[0].reply_size, 0);
    EXPECT_EQ(omnirig_init_commands[0].has_end_byte, 0);
    EXPECT_EQ(command_bytes(omnirig_init_commands[1]), "ID;");
    EXPECT_EQ(validate_bytes(omnirig_init_commands[1]), "ID019;");

    const OmniRigCommand &status = omnirig_status_commands[0];
    EXPECT_EQ(status.is_binary, 0);
    EXPECT_EQ(command_bytes(status), "IF;");
    EXPECT_EQ(status.has_end_byte, 1);
    EXPECT_EQ(status.end_byte, ';');
    // The full length of an IF answer, counting the two letters and the closing semicolon.
    EXPECT_EQ(status.validate_length, 38);
    // The eleven frequency digits follow directly after the letters "IF".
    EXPECT_EQ(status.value_fields[1].start, 2);
    EXPECT_EQ(status.value_fields[1].length, 11);
    EXPECT_EQ(status.value_fields[1].format, vfText);
    EXPECT_EQ(status.value_fields[2].param, pmRitOffset);
    EXPECT_EQ(status.flag_fields[5].param, pmTx);
    EXPECT_EQ(status.flag_fields[5].bits_length, 38);
    // Offset 28 of the IF answer holds the transmit digit, so the flag's pattern carries its 1
    // there.
    EXPECT_EQ(status.flag_fields[5].bits[28], '1');
    EXPECT_EQ(omnirig_status_commands[3].value_fields[0].param, pmPitch);

    EXPECT_EQ(command_bytes(omnirig_set_commands[pmFreq]), "FA00000000000;");
    EXPECT_EQ(omnirig_set_commands[pmFreq].value_fields[0].format, vfText);
    EXPECT_EQ(command_bytes(omnirig_set_commands[pmTx]), "TX;");
    EXPECT_EQ(command_bytes(omnirig_set_commands[pmCW_U]), "MD3;");
    // The file's [pmVfoBB] answers the parameter named "pmvfoBB".
    EXPECT_EQ(command_bytes(omnirig_set_commands[pmvfoBB]), "FR1;FT1;");
    // The load was made with debugging off, so it must not have created a trace file.
    EXPECT_FALSE(bench.trace_exists());
}

TEST(RigFileLoad, BinaryFixture)
{
    RigBench bench;
    LoadOmniRigFile(QStringLiteral("HEX-TEST.ini"), 0);

    const OmniRigCommand &init = omnirig_init_commands[0];
    EXPECT_EQ(init.is_binary, 1);
    EXPECT_EQ(command_bytes(init), rig_bytes("FEFE58E01900FD"));
    EXPECT_EQ(init.end_byte, 0xFD);
    // The seventh byte is zero and so matches anything: the port test answers this command with 42
    // in that place.
    EXPECT_EQ(validate_bytes(init), rig_bytes("FEFEE0581900" "00FD"));

    const OmniRigValue &frequency = omnirig_status_commands[0].value_fields[0];
    // The reply starts with five bytes of framing, so the frequency takes offsets 5 to 9, ahead of
    // the closing FD.
    EXPECT_EQ(frequency.start, 5);
    EXPECT_EQ(frequency.length, 5);
    EXPECT_EQ(frequency.format, vfBcdLU);
    EXPECT_EQ(frequency.param, pmFreq);

    // A three-part flag gives its mask separately, which it needs when the expected bits are zero:
    // mask 80 with bits 00 means that the top bit is clear.
    const OmniRigFlag &three_part = omnirig_status_commands[1].flag_fields[1];
    EXPECT_EQ(three_part.mask_length, 1);
    EXPECT_EQ(three_part.mask[0], 0x80);
    EXPECT_EQ(three_part.bits[0], 0x00);
    EXPECT_EQ(three_part.param, pmRx);
    EXPECT_EQ(omnirig_status_commands[1].reply_size, 1);

    // A two-part binary flag tests only the bytes its pattern sets.
    const OmniRigFlag &pattern = omnirig_status_commands[2].flag_fields[0];
    // The mask is derived from the pattern: each byte that is not zero gets FF and the others 00,
    // so 00 00 00 00 02 tests only the fifth byte.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pattern.mask), pattern.mask_length), rig_bytes("00000000FF"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pattern.bits), pattern.bits_length), rig_bytes("0000000002"));
    EXPECT_EQ(pattern.param, pmCW_U);

    EXPECT_EQ(command_bytes(omnirig_set_commands[pmFreq]), rig_bytes("0000000001"));
    EXPECT_EQ(omnirig_set_commands[pmFreqA].value_fields[0].format, vfBcdLU);
}

TEST(RigFileLoad, SectionsThatDoNotFitAreSkippedWithALogLine)
{
    RigBench bench;
    LoadOmniRigFile(QStringLiteral("Malformed.ini"), 0);

    // The first section is sound, which shows that the bad ones after it do not stop the load.
    EXPECT_EQ(command_bytes(omnirig_init_commands[0]), "OK;");
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        // A skipped section must leave its command wholly empty, since a half-filled one could
        // still be sent to the radio.
        EXPECT_TRUE(is_empty(omnirig_init_commands[i]));
        EXPECT_TRUE(bench.logged(QStringLiteral("OmniRig section [INIT%1] skipped").arg(i)));
    }
    EXPECT_TRUE(is_empty(omnirig_set_commands[pmFreq]));
    EXPECT_TRUE(bench.logged(QStringLiteral("OmniRig section [pmFreq] skipped")));
    // The skipped section leaves no set command, so there is nothing to write the frequency into
    // and the call returns 1.
    EXPECT_EQ(SetOmniRigFrequency(1420000), 1);
    // Fields that merely do not parse leave their defaults, the rest loads.
    const OmniRigCommand &status = omnirig_status_commands[0];
    EXPECT_EQ(command_bytes(status), "IF;");
    EXPECT_EQ(status.value_fields[0].length, 0);
    // The format did not parse and stays at vfNone, yet the parameter beside it was still read.
    // One bad part does not void the others.
    EXPECT_EQ(status.value_fields[1].format, vfNone);
    EXPECT_EQ(status.value_fields[1].param, pmFreqA);
    EXPECT_EQ(status.value_fields[2].format, vfText);
    EXPECT_EQ(status.value_fields[2].param, pmFreq);
    EXPECT_EQ(status.flag_fields[0].bits_length, 0);
    EXPECT_EQ(status.flag_fields[1].bits_length, 0);
    EXPECT_EQ(status.flag_fields[1].param, pmFreq);
}

TEST(RigFileLoad, OnlyBareFileNamesInsideTheRigFolder)
{
    // The names cover a parent path, a path through a subfolder, an absolute path, the bare parent
    // folder, a backslash path and an empty name. Each is refused with a log line that quotes it.
    RigBench bench;
    for (const char *name : {"../OmniRigFiles/TS-2000.ini", "OmniRigFiles/../TS-2000.ini", "/etc/passwd",
                             "..", "sub\\TS-2000.ini", ""}) {
        SCOPED_TRACE(name);
        // A good file is loaded before each bad name, so the empty tables afterwards prove that a
        // refusal clears the earlier rig and does not keep it. The assertion on the next line
        // makes sure there was something to clear.
        LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
        ASSERT_GT(omnirig_init_commands[0].command_length, 0);
        EXPECT_EQ(LoadOmniRigFile(QString::fromLatin1(name), 0), 0);
        EXPECT_TRUE(is_empty(omnirig_init_commands[0]));
        EXPECT_TRUE(is_empty(omnirig_set_commands[pmFreq]));
        EXPECT_TRUE(bench.logged(QStringLiteral("OmniRig file name \"%1\" refused").arg(name)));
    }
}

TEST(RigFileLoad, MissingFileLeavesEmptyTables)
{
    RigBench bench;
    // Loaded first so that the missing file has filled tables to empty; otherwise the check would
    // pass on tables that were never used.
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    EXPECT_EQ(LoadOmniRigFile(QStringLiteral("NoSuchRig.ini"), 0), 0);
    EXPECT_TRUE(is_empty(omnirig_init_commands[0]));
    EXPECT_TRUE(bench.logged(QStringLiteral("not found")));
    EXPECT_EQ(SetOmniRigFrequency(1420000), 1);
}

TEST(RigFileLoad, TraceOfALoad)
{
    RigBench bench;
    LoadOmniRigFile(QStringLiteral("Trace.ini"), 1);

    // The full text is compared, so the order of the sections and the spacing of the labels are
    // part of what is tested.
    QByteArray expected = "LoadOmniRigFile: Trace.ini\n"
                          "\nLoadOmniRigParams [INIT]\n"
                          "Command(HEX): Code=FEFD\n"
                          "ReplyLength=2\n"
                          "Flag1\nMask( 2)    =FF00\nBits( 2)    =FF00\n";
    // Sections the file does not have still get their heading, because the loader asks for each
    // possible name in turn: INIT to INIT9, STATUS to STATUS29, then one for each parameter.
    for (int i = 1; i < 10; ++i)
        expected += QStringLiteral("\nLoadOmniRigParams [INIT%1]\n").arg(i).toLatin1();
    expected += "\nLoadOmniRigParams [STATUS]\n"
                "Command(ASCII): Code( 3)=IF;\n"
                "ReplyEnd=;\n"
                "Validate( 3)=I.;\n";
    for (int i = 1; i < 30; ++i)
        expected += QStringLiteral("\nLoadOmniRigParams [STATUS%1]\n").arg(i).toLatin1();
    // Built from the engine's own name table, so the expected text follows when a parameter is
    // added or the order changes.
    for (const char *name : omnirig_param_names)
        expected += QByteArray("\nLoadOmniRigParams [") + name + "]\n";
    expected += "\n***********************************\nLoadOmniRigFile Complete\n"
                "***********************************\nReady to Issue Commands...\n\n";
    EXPECT_EQ(bench.trace(), expected);

    // A new load starts the file anew; without debugging it is left alone.
    LoadOmniRigFile(QStringLiteral("Trace.ini"), 1);
    EXPECT_EQ(bench.trace(), expected);
    // Loads another rig without debugging: the trace of the earlier load must be neither added to
    // nor emptied.
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    EXPECT_EQ(bench.trace(), expected);
}

TEST(RigFileLoad, NoTraceFileWithoutDebugging)
{
    RigBench bench;
    // The 0 given here also holds for the calls below, which would otherwise trace their commands.
    // No port is opened, so this covers running without one too.
    LoadOmniRigFile(QStringLiteral("TS-2000.ini"), 0);
    RunOmniRigInit();
    RunOmniRigStatus();
    SetOmniRigFrequency(1420000);
    EXPECT_FALSE(bench.trace_exists());
}
