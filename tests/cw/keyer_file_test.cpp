// "CwKeyer.ini": defaults, round trip of awkward texts, field limits, and a
// write that never leaves a broken file behind.
#include "cw/keyer_file.h"

#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets a fresh folder that goes with the fixture. Nothing is put in it beforehand, so a
// test that writes nothing reads a missing file.
class KeyerFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + "/CwKeyer.ini"; }
    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // ASSERT_TRUE returns from the function it stands in, so a failure here leaves put but not the
    // calling test. The file is closed, and so flushed, when put returns.
    void put(const QByteArray &content, const QString &where)
    {
        QFile file(where);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QTemporaryDir dir;
};

void expect_same(const KeyerFileData &a, const KeyerFileData &b)
{
    for (int i = 0; i < kKeyerMacroCount; ++i)
        EXPECT_EQ(a.macros[i], b.macros[i]) << "F" << i + 1;
    for (int i = 0; i < kKeyerStationCount; ++i)
        EXPECT_EQ(a.station[i], b.station[i]) << keyer_station_keys[i].key;
}

TEST_F(KeyerFileTest, MissingFileGivesTheFiveDefaultMacrosAndNoStationData)
{
    const KeyerFileData data = keyer_file_read(path());
    EXPECT_EQ(data.macros[0], "CQ CQ CQ DE %CALL %CALL %CALL CQ CQ CQ DE %CALL %CALL %CALL");
    EXPECT_EQ(data.macros[1], "%DX %DX %DX DE %CALL %CALL %CALL");
    EXPECT_EQ(data.macros[2], "UR RST %RST %RST %RST");
    EXPECT_EQ(data.macros[3], "NAME IS %NAME %NAME");
    EXPECT_EQ(data.macros[4], "QTH IS %QTH");
    for (int i = 5; i < kKeyerMacroCount; ++i)
        EXPECT_TRUE(data.macros[i].isEmpty()) << i;
    for (const QString &value : data.station)
        EXPECT_TRUE(value.isEmpty());
}

TEST_F(KeyerFileTest, AwkwardTextsRoundTripUnderTheirOwnKeys)
{
    const QStringList awkward = {
        QString::fromUtf8("Jürgen, Köln; QTH=Straße"),
        "a,b", ";", "=", "x = y; z", "\"quoted\"", "back\\slash", "  spaced  ", "%CALL,%NAME",
        QString::fromUtf8("日本語 \xf0\x9f\x93\xbb"), "[KEYER]", "#not a comment"};
    KeyerFileData data;
    for (int i = 0; i < kKeyerMacroCount; ++i)
        data.macros[i] = awkward[i % awkward.size()] + QString::number(i + 1);
    // The macros end in their own number, which shows up a swapped key. The station fields take
    // the texts without it, so outer spaces stay at the very end of a value, and they are cut
    // first because a longer text could not come back equal.
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = awkward[(i + 3) % awkward.size()].left(keyer_station_keys[i].limit);
    ASSERT_TRUE(keyer_file_write(path(), data));
    expect_same(keyer_file_read(path()), data);

    // The groups and keys other programs and later versions find.
    QSettings file(path(), QSettings::IniFormat);
    EXPECT_EQ(file.value("KEYER/F11").toString(), data.macros[10]);
    EXPECT_EQ(file.value("KEYER/F12").toString(), data.macros[11]);
    EXPECT_EQ(file.value("CONFIG/Call").toString(), data.station[kStationCall]);
    EXPECT_EQ(file.value("CONFIG/Antenna").toString(), data.station[kStationAntenna]);
    // The order of the groups is not what is tested, so they are sorted before the comparison.
    QStringList groups = file.childGroups();
    groups.sort();
    EXPECT_EQ(groups, QStringList({"CONFIG", "KEYER"}));
}

TEST_F(KeyerFileTest, ValuesLongerThanTheirFieldsAreCutWhenRead)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xbb");  // two UTF-16 units
    QSettings file(path(), QSettings::IniFormat);
    file.setValue("KEYER/F1", QString(100, 'M'));
    file.setValue("CONFIG/Call", QString(25, 'C'));
    file.setValue("CONFIG/Grid", QString(19, 'G') + emoji);  // the pair would straddle 20
    // Antenna at exactly 80 must pass whole and Info at 81 must lose one character, which pins the
    // limit from both sides.
    file.setValue("CONFIG/Antenna", QString(80, 'A'));
    file.setValue("CONFIG/Info", QString(81, 'I'));
    // The settings object is still alive, so its values have to be forced to disk before the file
    // is read by path.
    file.sync();
    const KeyerFileData data = keyer_file_read(path());
    EXPECT_EQ(data.macros[0], QString(80, 'M'));
    EXPECT_EQ(data.station[kStationCall], QString(20, 'C'));
    // A plain cut at 20 units would keep half of the surrogate pair, so the whole pair goes and 19
    // remain.
    EXPECT_EQ(data.station[kStationGrid], QString(19, 'G'));
    EXPECT_EQ(data.station[kStationAntenna], QString(80, 'A'));
    EXPECT_EQ(data.station[kStationInfo], QString(80, 'I'));
}

TEST_F(KeyerFileTest, WriteReplacesTheFileWholeAndNeverRewritesItInPlace)
{
    KeyerFileData first = keyer_file_defaults();
    first.station[kStationCall] = "K1ABC";
    ASSERT_TRUE(keyer_file_write(path(), first));
    const QByteArray first_bytes = bytes();

    // A reader of the old file (or a crash half-way through the next write)
    // still sees the old file whole: the new one only takes its name.
    QFile old_file(path());
    // Opened but not yet read: the bytes are fetched only after the second write. A rename leaves
    // this handle on the old file, while rewriting in place would show the new text here.
    ASSERT_TRUE(old_file.open(QIODevice::ReadOnly));
    KeyerFileData second = first;
    second.macros[5] = QString(80, 'Z');
    ASSERT_TRUE(keyer_file_write(path(), second));
    EXPECT_EQ(old_file.readAll(), first_bytes);
    expect_same(keyer_file_read(path()), second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"CwKeyer.ini"}));
}

TEST_F(KeyerFileTest, WhatAnInterruptedWriteLeftDoesNotMixIntoTheNextOne)
{
    // F7 is empty in the defaults, so a writer that built on this leftover instead of starting
    // afresh would bring "left over" back.
    put("[KEYER]\nF7=left over\n[CONFIG]\nRig=half wri", path() + ".new");
    const KeyerFileData data = keyer_file_defaults();
    ASSERT_TRUE(keyer_file_write(path(), data));
    expect_same(keyer_file_read(path()), data);
    EXPECT_FALSE(QFile::exists(path() + ".new"));
}

// The folder in the way is not empty, so removing it as a file or as a bare folder fails even for
// root, which file permissions alone would not ensure.
TEST_F(KeyerFileTest, FailedWriteKeepsTheOldFileAndSaysSo)
{
    KeyerFileData first = keyer_file_defaults();
    first.station[kStationName] = "Anna";
    ASSERT_TRUE(keyer_file_write(path(), first));
    const QByteArray first_bytes = bytes();
    // The temporary file's place is taken by a folder that cannot be removed.
    ASSERT_TRUE(QDir(dir.path()).mkpath("CwKeyer.ini.new/inside"));

    LogCapture log;
    KeyerFileData second = first;
    second.station[kStationName] = "Bert";
    EXPECT_FALSE(keyer_file_write(path(), second));
    EXPECT_TRUE(log.has("CwKeyer.ini not written"));
    EXPECT_EQ(bytes(), first_bytes);
}

TEST_F(KeyerFileTest, BrokenFilesGiveDefaultsAndValuesWithinTheirFields)
{
    const QByteArray broken[] = {
        QByteArray("\x00\xff\xfe[KEYER\nF1=\"unterminated\n\x01\x02", 22),
        "[KEYER]\nF1=" + QByteArray(100000, 'Q') + "\n[CONFIG]\nCall=" + QByteArray(5000, 'C'),
        "[CONFIG]\nCall=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\0)\nGrid=a,b,c\n",
        QByteArray(3000, '['),
    };
    // Each content replaces the one before. Only the limits are checked here, since what can be
    // saved differs from case to case.
    for (const QByteArray &content : broken) {
        put(content, path());
        const KeyerFileData data = keyer_file_read(path());
        for (const QString &macro : data.macros)
            EXPECT_LE(macro.size(), kKeyerMacroLimit);
        for (int i = 0; i < kKeyerStationCount; ++i)
            EXPECT_LE(data.station[i].size(), keyer_station_keys[i].limit);
    }
    // The file still holds the last content, 3000 brackets without one key, so F3 has its default.
    EXPECT_EQ(keyer_file_read(path()).macros[2], "UR RST %RST %RST %RST");

    // Commas typed into the file by hand, without quotes, stay in the text.
    put("[KEYER]\nF6=TU, 73 ,GL\n[CONFIG]\nRig=IC-7300, 100 W\n", path());
    // Unquoted commas split an INI value into a list. "TU", "73" and "GL" come back joined by a
    // comma and a space, so the spacing typed around the commas is not kept.
    EXPECT_EQ(keyer_file_read(path()).macros[5], "TU, 73, GL");
    EXPECT_EQ(keyer_file_read(path()).station[kStationRig], "IC-7300, 100 W");
}

// The file as the keyboard wrote it, with every macro and station field the
// operator's own, then damaged.
KeyerFileData operators_data()
{
    KeyerFileData data;
    // Only %1 is a place for arg; %CALL stays as text. The comma makes the written value quoted,
    // and the damage functions below search for exactly that quoted form. All values differ from
    // the defaults, so a reader's choice between the two is visible.
    for (int i = 0; i < kKeyerMacroCount; ++i)
        data.macros[i] = QStringLiteral("TU, 73 DE %CALL %1").arg(i + 1);
    for (int i = 0; i < kKeyerStationCount; ++i)
        data.station[i] = QStringLiteral("own %1").arg(i + 1);
    return data;
}

// The damage function turns the bytes of an intact file into those of the damaged one. The
// defaults are full names such as "KEYER/F3", and any key not listed must keep the operator's
// value.
struct KeyerDamage {
    const char *name;
    QByteArray (*damage)(const QByteArray &written);
    const char *fell_back;               // as the note names it
    std::vector<const char *> defaults;  // the keys that take their defaults
};
// Lets GoogleTest print the case by name in a failure instead of dumping the bytes of the struct.
void PrintTo(const KeyerDamage &d, std::ostream *os) { *os << d.name; }

// Only the parameter interface is added, because the fixture already derives from Test and
// TestWithParam would bring in a second one.
class DamagedKeyerFile : public KeyerFileTest, public ::testing::WithParamInterface<KeyerDamage> {};

// A damaged file gave the defaults for every macro with only a log line, and
// the keyboard's close wrote them over the operator's macros: nothing kept.
TEST_P(DamagedKeyerFile, IsToldCopiedAsideAndItsIntactMacrosRead)
{
    const KeyerDamage d = GetParam();
    ASSERT_TRUE(keyer_file_write(path(), operators_data()));
    const QByteArray damaged = d.damage(bytes());
    put(damaged, path());
    LogCapture log;
    QString note;
    const KeyerFileData data = keyer_file_read(path(), &note);

    // The reason in the brackets differs with the damage, so the note is checked around it, by its
    // start, middle and end.
    EXPECT_TRUE(note.startsWith("The CW keyboard's file " + path() + " is damaged (")) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("): %1 fell back to the defaults. ").arg(d.fell_back)))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith("A copy of it is kept as CwKeyer.ini.damaged; the file is rewritten when the "
                              "keyboard closes."))
        << note.toStdString();
    // The long line case puts 5000 characters into one value, so a note quoting it in full would
    // fail here.
    EXPECT_LT(note.size(), 600);
    EXPECT_TRUE(log.has_prefix("keyer_file_read: The CW keyboard's file "));
    QFile copy(path() + ".damaged");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);

    const KeyerFileData own = operators_data();
    const KeyerFileData fallback = keyer_file_defaults();
    // With the unclosed quote, F3 must read as the default "UR RST %RST %RST %RST" while F4 is
    // still "TU, 73 DE %CALL 4": damage to one line must not spread to its neighbours.
    const auto defaulted = [&d](const QString &key) {
        return std::any_of(d.defaults.begin(), d.defaults.end(), [&key](const char *k) { return key == k; });
    };
    for (int i = 0; i < kKeyerMacroCount; ++i) {
        const QString key = QStringLiteral("KEYER/F%1").arg(i + 1);
        EXPECT_EQ(data.macros[i], defaulted(key) ? fallback.macros[i] : own.macros[i]) << key.toStdString();
    }
    for (int i = 0; i < kKeyerStationCount; ++i) {
        const QString key = QStringLiteral("CONFIG/") + keyer_station_keys[i].key;
        EXPECT_EQ(data.station[i], defaulted(key) ? fallback.station[i] : own.station[i]) << key.toStdString();
    }
}

// QByteArray::replace changes nothing when the text is not found. If the writer's format changes,
// the file stays intact and the test fails for want of a note, so these patterns have to follow
// the format.
QByteArray unclosed_quote(const QByteArray &written)
{
    return QByteArray(written).replace("F3=\"TU, 73 DE %CALL 3\"", "F3=\"TU, 73 DE %CALL 3");
}
// The escape ends before the U, which is no hex digit, so one byte 0x01 goes in and the quotes
// stay balanced.
QByteArray control_character(const QByteArray &written)
{
    return QByteArray(written).replace("F5=\"TU, 73", "F5=\"T\x01U, 73");
}
// The line remains well formed; its length alone is the damage.
QByteArray long_line(const QByteArray &written)
{
    return QByteArray(written).replace("F7=\"TU, 73", "F7=\"" + QByteArray(5000, 'E') + "TU, 73");
}
// Without its opening bracket the line heads no group, so all twelve macros lose their place while
// the CONFIG fields keep theirs.
QByteArray broken_header(const QByteArray &written)
{
    return QByteArray(written).replace("[KEYER]", "KEYER]");
}
QByteArray binary(const QByteArray &)
{
    QByteArray bytes;
    // The bytes are the same on every run. The step 7919 is odd, so any 256 in a row hold each
    // byte value once, starting with 13 and then 252.
    for (int i = 0; i < 3000; ++i)
        bytes += char((i * 7919 + 13) & 0xFF);
    return bytes;
}
// A file of no bytes counts as damaged, unlike one that is missing.
QByteArray emptied(const QByteArray &) { return {}; }

const std::vector<const char *> kEveryKey = {
    "KEYER/F1", "KEYER/F2", "KEYER/F3", "KEYER/F4", "KEYER/F5", "KEYER/F6", "KEYER/F7", "KEYER/F8",
    "KEYER/F9", "KEYER/F10", "KEYER/F11", "KEYER/F12", "CONFIG/Call", "CONFIG/Grid", "CONFIG/Name",
    "CONFIG/Location", "CONFIG/Rig", "CONFIG/Weather", "CONFIG/Info", "CONFIG/Antenna"};

// The last argument names each case after its row. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(Table, DamagedKeyerFile, ::testing::Values(
    KeyerDamage{"UnclosedQuote", unclosed_quote, "KEYER/F3", {"KEYER/F3"}},
    KeyerDamage{"ControlCharacter", control_character, "KEYER/F5", {"KEYER/F5"}},
    KeyerDamage{"LongLine", long_line, "KEYER/F7", {"KEYER/F7"}},
    KeyerDamage{"BrokenHeader", broken_header, "[KEYER]",
                {"KEYER/F1", "KEYER/F2", "KEYER/F3", "KEYER/F4", "KEYER/F5", "KEYER/F6", "KEYER/F7", "KEYER/F8",
                 "KEYER/F9", "KEYER/F10", "KEYER/F11", "KEYER/F12"}},
    KeyerDamage{"Binary", binary, "every setting", kEveryKey},
    KeyerDamage{"Empty", emptied, "every setting", kEveryKey}),
    [](const ::testing::TestParamInfo<KeyerDamage> &info) { return info.param.name; });

TEST_F(KeyerFileTest, IntactOrMissingFileIsNoDamage)
{
    QString note;
    // No file exists yet, which is an ordinary first start and must leave no note.
    keyer_file_read(path(), &note);
    ASSERT_TRUE(keyer_file_write(path(), operators_data()));
    keyer_file_read(path(), &note);
    // Written by hand: a key given twice is read as its last value.
    put("[KEYER]\nF2=first\nF2=second\n", path());
    EXPECT_EQ(keyer_file_read(path(), &note).macros[1], "second");
    EXPECT_EQ(note.toStdString(), "");
    EXPECT_FALSE(QFile::exists(path() + ".damaged"));
}


// A FIFO named CwKeyer.ini held the keyboard's opening for ever, waiting for
// a writer; it is told and the defaults are used.
TEST_F(KeyerFileTest, AFifoInPlaceOfTheFileIsToldAndNotWaitedFor)
{
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so a reader that
    // simply opened the path would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    QString note;
    const KeyerFileData data = keyer_file_read(path(), &note);
    const KeyerFileData defaults = keyer_file_read(dir.path() + "/absent.ini");
    for (int i = 0; i < kKeyerMacroCount; ++i)
        EXPECT_EQ(data.macros[i], defaults.macros[i]) << i;
    EXPECT_TRUE(note.contains("(it is a FIFO, not a file)")) << note.toStdString();
}

}  // namespace
