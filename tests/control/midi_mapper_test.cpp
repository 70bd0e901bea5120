/*
 * Writes map files into the settings folder of a ScopedHome, loads them with
 * MidiMapper::LoadMapFile and checks the binding table, the name and author, the rejection text
 * and the log. The reader goes through the elements in order: a key starts a binding, and a midino
 * commits it with what has been read for it by then. GetFunctionCode and GetEntry then search the
 * table by status and number. A load replaces whatever an earlier one left, so a mapper can be
 * reused. The free functions midi_map_byte and midi_jog_ticks are also tested on their own.
 */
#include "control/midi_mapper.h"

#include "tests/control/control_fuzz_one.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

class MidiMap : public ::testing::Test {
protected:
    ScopedHome home;

    void install_fixture(const char *name)
    {
        const QString target = home.settingsFolder() + name;
        // QFile::copy does not overwrite, so a second install under the same name in one test
        // fails here.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_TEST_DATA_DIR "/") + name, target));
    }
    void write_map(const char *name, const QByteArray &xml)
    {
        QFile file(home.settingsFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    // binding(10) has the label L10 and the midino 0x0A. The digits are made upper-case because
    // midi_map_byte reads lower-case ones as 0, which would turn 0x0a into 0x00. Numbers wrap at
    // 256, so binding(256) has the same number as binding(0).
    static QByteArray binding(int n)
    {
        return QStringLiteral("<key>k</key><label>L%1</label><function>BandUp</function>"
                              "<status>0x90</status><midino>0x%2</midino>\n")
            .arg(n)
            .arg(QString::number(n % 256, 16).toUpper().rightJustified(2, '0'))
            .toLatin1();
    }
};

struct Lookup {
    int status;
    int number;
    int function;
};

TEST_F(MidiMap, LooksUpEachBindingOfTheFixture)
{
    install_fixture("test_map.midi.xml");
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("test_map.midi.xml");
    EXPECT_STREQ(map.name, "Test Deck");
    EXPECT_STREQ(map.author, "Second Author");  // the later element replaces the first
    EXPECT_EQ(map.entry_count, 7);
    EXPECT_FALSE(log.has("Parse Error"));
    EXPECT_TRUE(log.has("Parsing Midi MapFile " + home.settingsFolder() + "test_map.midi.xml"));
    EXPECT_TRUE(log.has("Status: b0 Control: 06 Label: JogWheelDeck1"));

    // A result of -1 has two causes here: no binding matches, or the one that matches has a
    // function text that names no known function.
    const Lookup lookups[] = {
        {0xB0, 0x06, VfoAControl},
        {0xB0, 0x07, VfoAControl},  // second midino of the same key
        {0x9F, 0x02, BandUp},       // the earlier of two bindings
        {0x90, 0x01, -1},           // function text in the wrong case
        {0x91, 0x05, -1},           // no function since the key: not committed
        {0x00, 0x0A, VolumeControl},  // status came after the midino: still empty
        {0xB1, 0x0A, -1},
        {0x90, 0x00, FilterControl},  // 0x9a and 0xb0 read with lower-case digits as 0
        {0x1B0, 0x106, VfoAControl},  // compared as bytes
        {0x80, 0x06, -1},
    };
    for (const Lookup &l : lookups)
        EXPECT_EQ(map.GetFunctionCode(l.status, l.number), l.function)
            << std::hex << l.status << " " << l.number;
    EXPECT_STREQ(map.entries[0].label, "JogWheelDec");  // cut to 11 characters
}

TEST_F(MidiMap, HexBytesReadOnlyUpperCaseDigits)
{
    // The first digit after 0x is the high half of the byte, the second the low half. A digit that
    // is missing or a lower-case letter counts as 0 without spoiling the other: 0x9 and 0x9a both
    // give 0x90, and an empty text gives 0.
    EXPECT_EQ(midi_map_byte("0x90"), 0x90);
    EXPECT_EQ(midi_map_byte("0x0B"), 0x0B);
    EXPECT_EQ(midi_map_byte("0x9a"), 0x90);
    EXPECT_EQ(midi_map_byte("0xb0"), 0x00);
    EXPECT_EQ(midi_map_byte("0x9"), 0x90);
    EXPECT_EQ(midi_map_byte(""), 0x00);
    EXPECT_EQ(midi_map_byte("0xFF"), 0xFF);
}

TEST_F(MidiMap, MoreThanAHundredBindingsKeepsTheFirstHundredAndLogs)
{
    QByteArray xml = "<map><name>Big</name>";
    // 130 is below 256, so the numbers are all different and a lookup of 100 cannot hit an earlier
    // binding. The 30 surplus bindings share one log line.
    for (int n = 0; n < 130; ++n)
        xml += binding(n);
    xml += "<author>After the bindings</author></map>";
    write_map("big.xml", xml);
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("big.xml");
    EXPECT_EQ(map.entry_count, kMidiMapMaxEntries);
    EXPECT_EQ(log.count("more than 100 bindings"), 1);
    EXPECT_EQ(map.GetFunctionCode(0x90, 99), BandUp);
    EXPECT_EQ(map.GetFunctionCode(0x90, 100), -1);
    EXPECT_STREQ(map.entries[99].label, "L99");
    // The reader went on past the table: what follows it is still read.
    EXPECT_STREQ(map.author, "After the bindings");
    EXPECT_STREQ(map.name, "Big");
}

TEST_F(MidiMap, MalformedXmlKeepsTheBindingsBeforeTheError)
{
    // The third binding has no function or status, and its midino holds a child element. It is not
    // committed, so the two ahead of it remain.
    write_map("broken.xml", "<map>" + binding(1) + binding(2) + "<key>k</key><label>x</lab"
                                                                   "el><midino>0x03<oops/></midino>");
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("broken.xml");
    EXPECT_TRUE(log.has("Parse Error"));
    EXPECT_EQ(map.entry_count, 2);
    EXPECT_EQ(map.GetFunctionCode(0x90, 2), BandUp);
}

TEST_F(MidiMap, UnbalancedTagsStopTheReadWithAParseError)
{
    // The stray end tag stops the parse, so binding(6) behind it is not read: one entry, not two.
    write_map("unbalanced.xml", "<map>" + binding(5) + "</wrong>" + binding(6));
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("unbalanced.xml");
    EXPECT_TRUE(log.has("Parse Error"));
    EXPECT_EQ(map.entry_count, 1);
}

TEST_F(MidiMap, EmptyOrMissingFileLeavesAnEmptyMap)
{
    write_map("empty.xml", "");
    MidiMapper map;
    {
        LogCapture log;
        map.LoadMapFile("empty.xml");
        EXPECT_TRUE(log.has("Parse Error"));
    }
    EXPECT_EQ(map.entry_count, 0);
    LogCapture log;
    map.LoadMapFile("absent.xml");
    EXPECT_TRUE(log.has("Could not open file: absent.xml"));
    EXPECT_TRUE(log.has("absent.xml does not exist (MidiMapFile in orvex.ini names it); MIDI runs without a map"));
    EXPECT_EQ(map.GetFunctionCode(0x90, 0), -1);
    EXPECT_STREQ(map.name, "");
}

struct Rejected {
    const char *name;
    QByteArray content;
    qint64 size;       // made this long with zeros (a sparse file) when not 0
    const char *told;  // in the rejection; "" for none
    int entries;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure rather than its raw bytes.
void PrintTo(const Rejected &c, std::ostream *os) { *os << c.name; }

class MidiMapRejected : public MidiMap, public ::testing::WithParamInterface<Rejected> {};

// What the operator is told of each file that does not load whole, with the
// bindings that act all the same; a file beyond any controller's map is not
// parsed at all.
TEST_P(MidiMapRejected, TellsWhyAndKeepsWhatWasReadBeforeIt)
{
    const Rejected &c = GetParam();
    write_map("map.xml", c.content);
    // Growing the file after the write pads it with zeros, so 300 MB cost no written data. The
    // content in front is a valid map, which leaves the length as the reason for a refusal.
    if (c.size > 0) {
        ASSERT_TRUE(QFile::resize(home.settingsFolder() + "map.xml", c.size));
    }
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("map.xml");
    EXPECT_EQ(map.entry_count, c.entries);
    if (c.told[0] == '\0') {
        EXPECT_TRUE(map.rejection.isEmpty()) << map.rejection.toStdString();
    } else {
        EXPECT_TRUE(map.rejection.contains(QLatin1String(c.told))) << map.rejection.toStdString();
    }
    // Reading a binding logs a Status line, and both oversized files start with two valid
    // bindings. Its absence shows that the size was checked first.
    if (std::strstr(c.told, "refused")) {
        EXPECT_FALSE(log.has("Status: "));  // not parsed
    }
}

QByteArray binary_bytes()
{
    std::mt19937 random(3);
    QByteArray bytes(4096, '\0');
    for (char &b : bytes)
        b = char(random());
    return bytes;
}

// Each level ten of the one before: a billion characters of text.
QByteArray entity_bomb()
{
    // e9 would expand to 10^9 copies of "lol", while the file itself stays far below the size
    // limit. It thus reaches the parser, which has to give up instead of expanding it.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE m [\n <!ENTITY e0 \"lol\">\n";
    for (int k = 1; k < 10; ++k) {
        xml += " <!ENTITY e" + QByteArray::number(k) + " \"";
        for (int n = 0; n < 10; ++n)
            xml += "&e" + QByteArray::number(k - 1) + ";";
        xml += "\">\n";
    }
    return xml + "]>\n<m><name>&e9;</name></m>\n";
}

// The closing map tag is left to the cases, so that parseError can put its damage in front of it.
const QByteArray kTwoBindings = "<map><key>k</key><label>A</label><function>BandUp</function><status>0x90</status>"
                                "<midino>0x01</midino><key>k</key><label>B</label><function>BandUp</function>"
                                "<status>0x90</status><midino>0x02</midino>";

// justTooBig and atTheLimit mark both sides of the size limit. One byte over is refused with no
// entries; exactly at the limit the file is parsed, and both bindings are kept before the zeros
// after the closing tag count as damage.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiMapRejected,
    ::testing::Values(Rejected{"whole", kTwoBindings + "</map>", 0, "", 2},
                      Rejected{"parseError", kTwoBindings + "<key>k</oops></map>", 0,
                               "is damaged at line 1 (", 2},
                      Rejected{"binary", binary_bytes(), 0, "the controller does nothing", 0},
                      Rejected{"entityBomb", entity_bomb(), 0, "is damaged at line", 0},
                      Rejected{"justTooBig", kTwoBindings + "</map>", kMidiMapMaxBytes + 1,
                               "refused: larger than 1024 kB", 0},
                      Rejected{"threeHundredMegabytes", kTwoBindings + "</map>", qint64(300) << 20,
                               "refused: larger than 1024 kB", 0},
                      Rejected{"atTheLimit", kTwoBindings + "</map>", kMidiMapMaxBytes, "is damaged", 2}),
    [](const auto &info) { return std::string(info.param.name); });

// A map file that never ends (a link to a device) is refused like a huge
// one, not read for ever.
TEST_F(MidiMap, AnEndlessFileIsRefused)
{
    // A device reports no length, so a check of the file size alone would let it through and the
    // read would not reach an end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), home.settingsFolder() + "endless.xml"));
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("endless.xml");
    EXPECT_TRUE(map.rejection.contains(QLatin1String("refused"))) << map.rejection.toStdString();
    EXPECT_EQ(map.entry_count, 0);
    // Reusing the mapper shows that a load also clears the rejection of the one before.
    map.LoadMapFile("absent.xml");
    EXPECT_TRUE(map.rejection.isEmpty());  // a missing map is no news: none is shipped
}

// A FIFO given as the map held the window's start for ever (the open waited
// for a writer, and SIGTERM was not looked at); a folder is no map either.
TEST_F(MidiMap, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    const QString folder = home.settingsFolder();
    // Mode 0600 lets the test's own user open the FIFO, so the refusal cannot come from missing
    // permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo.xml").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder + "folder.xml"));
    const struct {
        const char *name, *why;
    } kCases[] = {{"fifo.xml", "is a FIFO, not a file"}, {"folder.xml", "is a folder, not a file"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        MidiMapper map;
        LogCapture log;
        map.LoadMapFile(c.name);
        // The text is compared whole: the rejection carries the full path, the log line below the
        // bare name as passed to LoadMapFile.
        EXPECT_EQ(map.rejection.toStdString(), QStringLiteral("MIDI map %1 refused: it %2; the controller does nothing")
                                                   .arg(QDir::toNativeSeparators(folder + c.name), c.why)
                                                   .toStdString());
        EXPECT_TRUE(log.has(QStringLiteral("Could not open file: %1").arg(c.name)));
        EXPECT_EQ(map.entry_count, 0);
    }
}

TEST_F(MidiMap, NameAndAuthorOnlyGiveAnEmptyMapWithBoth)
{
    write_map("names.xml", "<m><name>Deck</name><author>Me</author></m>");
    MidiMapper map;
    map.LoadMapFile("names.xml");
    EXPECT_EQ(map.entry_count, 0);
    EXPECT_STREQ(map.name, "Deck");
    EXPECT_STREQ(map.author, "Me");
}

TEST_F(MidiMap, SecondLoadReplacesTheFirstEntirely)
{
    install_fixture("test_map.midi.xml");
    write_map("other.xml", "<m><name>Other</name>" + binding(9) + "</m>");
    MidiMapper map;
    map.LoadMapFile("test_map.midi.xml");
    map.LoadMapFile("other.xml");
    EXPECT_EQ(map.entry_count, 1);
    EXPECT_STREQ(map.name, "Other");
    EXPECT_STREQ(map.author, "");
    EXPECT_EQ(map.GetFunctionCode(0xB0, 0x06), -1);
    // The fixture filled seven slots and the second file fills one, so slot 1 shows that old
    // entries are wiped and not just hidden behind a smaller entry_count.
    EXPECT_EQ(map.entries[1].status, 0);
}

TEST_F(MidiMap, OverLongTextsAreCutToTheirFields)
{
    const QByteArray long_text(200, 'N');
    // The over-long status still gives 0x90, because only the two digits behind 0x count. A
    // function text that names nothing is committed with -1, unlike a binding without any
    // function, which is not stored.
    write_map("long.xml", "<m><name>" + long_text + "</name><author>" + long_text +
                              "</author><key/><label>" + long_text + "</label><function>" +
                              long_text + "</function><status>0x90" + long_text +
                              "</status><midino>0x01</midino></m>");
    MidiMapper map;
    map.LoadMapFile("long.xml");
    EXPECT_EQ(std::strlen(map.name), size_t(kMidiMapTextSize - 1));
    EXPECT_EQ(std::strlen(map.author), size_t(kMidiMapTextSize - 1));
    ASSERT_EQ(map.entry_count, 1);
    EXPECT_EQ(std::strlen(map.entries[0].label), size_t(kMidiLabelSize - 1));
    EXPECT_EQ(map.entries[0].function, -1);
    EXPECT_EQ(map.entries[0].status, 0x90);
}

// Damaged copies of the fixture (bytes changed, cut short): the map never
// holds more than its table, every text stays terminated inside its field.
TEST_F(MidiMap, DamagedFilesNeverOverrunTheMap)
{
    QFile fixture(QStringLiteral(ORVEX_TEST_DATA_DIR "/test_map.midi.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    std::mt19937 random(2024);
    LogCapture quiet;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = original;
        // Zero to five bytes are overwritten, and about a third of the files are cut as well,
        // possibly down to length 0. The fixed seed makes a failing round repeatable.
        for (int flips = int(random() % 6); flips > 0; --flips)
            damaged[int(random() % damaged.size())] = char(random() & 0xFF);
        if (random() % 3 == 0)
            damaged.truncate(int(random() % damaged.size()));
        ASSERT_TRUE(midi_map_fuzz_one(reinterpret_cast<const uint8_t *>(damaged.constData()),
                                      size_t(damaged.size())))
            << round;
    }
}

// A wheel's value byte in the encoding its binding names: the sign is the
// direction of the turn, the size the number of steps.
TEST_F(MidiMap, EachWheelBindingReadsTheEncodingItNames)
{
    // Without an encoding the default is two's complement, a known name is taken, and the unknown
    // SignedBit falls back to the default with a log line. As it follows a BinaryOffset binding,
    // it also shows that an encoding does not carry over to the next key.
    write_map("jog.midi.xml",
              "<map><key>a</key><function>VfoAControl</function><status>0xB0</status>"
              "<midino>0x06</midino>"
              "<key>b</key><function>VfoBControl</function><encoding>BinaryOffset</encoding>"
              "<status>0xB1</status><midino>0x06</midino>"
              "<key>c</key><label>Odd</label><function>RitControl</function>"
              "<encoding>SignedBit</encoding><status>0xB2</status><midino>0x06</midino></map>");
    MidiMapper map;
    LogCapture log;
    map.LoadMapFile("jog.midi.xml");
    // This is an ASSERT because GetEntry returns nullptr when nothing matches, and the lines below
    // dereference its result.
    ASSERT_EQ(map.entry_count, 3);
    EXPECT_EQ(map.GetEntry(0xB0, 0x06)->encoding, MidiJogTwosComplement);
    EXPECT_EQ(map.GetEntry(0xB1, 0x06)->encoding, MidiJogBinaryOffset);
    EXPECT_EQ(map.GetEntry(0xB2, 0x06)->encoding, MidiJogTwosComplement);
    EXPECT_TRUE(log.has("binding Odd has the unknown encoding \"SignedBit\"")) << log.lines().join("\n").toStdString();
    EXPECT_EQ(map.GetEntry(0xB3, 0x06), nullptr);

    struct Tick {
        uint8_t value;
        int encoding;
        int ticks;
    };
    // Only the low seven bits count, so 0x81 reads as 1. In two's complement 1 to 63 turn forward
    // and 65 to 127 stand for value - 128: 127 gives -1 and 65 gives -63, while 64 gives 0 rather
    // than -64. In binary offset the result is value - 64: 65 gives 1 and 0 gives -64.
    const Tick ticks[] = {
        {1, MidiJogTwosComplement, 1},    {2, MidiJogTwosComplement, 2},
        {63, MidiJogTwosComplement, 63},  {127, MidiJogTwosComplement, -1},
        {126, MidiJogTwosComplement, -2}, {65, MidiJogTwosComplement, -63},
        {0, MidiJogTwosComplement, 0},    {64, MidiJogTwosComplement, 0},
        {65, MidiJogBinaryOffset, 1},     {66, MidiJogBinaryOffset, 2},
        {63, MidiJogBinaryOffset, -1},    {62, MidiJogBinaryOffset, -2},
        {64, MidiJogBinaryOffset, 0},     {127, MidiJogBinaryOffset, 63},
        {0, MidiJogBinaryOffset, -64},    {0x81, MidiJogTwosComplement, 1},  // seven bits
    };
    for (const Tick &t : ticks)
        EXPECT_EQ(midi_jog_ticks(t.value, t.encoding), t.ticks) << int(t.value) << " " << t.encoding;
}

}  // namespace
