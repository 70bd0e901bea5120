#include "core/serial_maps.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "tests/core/settings_file_fixture.h"
#include "tests/support/damaged_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

// A value unlike the default for every key, valid for its range.
void set_unusual(const SettingsKey &k, int n)
{
    const int fallback = k.fallback.toInt();
    switch (k.kind) {
    case KeyKind::Int:
    case KeyKind::RealToInt: {
        int v = 1000 + n;
        if (k.check == KeyCheck::Range)
            v = fallback + 1 <= k.hi ? fallback + 1 : static_cast<int>(k.lo);
        if (k.check == KeyCheck::Mode)
            v = fallback == 12 ? 4 : 12;
        if (k.check == KeyCheck::Set)
            v = k.set.back().toInt() != fallback ? k.set.back().toInt() : k.set.front().toInt();
        *static_cast<int *>(k.field) = v;
        break;
    }
    case KeyKind::Real: {
        double v = 12345.25 + n;
        if (k.check == KeyCheck::Range && v > k.hi)
            v = (k.lo + k.hi) / 2 + 0.25;
        *static_cast<double *>(k.field) = v;
        break;
    }
    case KeyKind::Bool: *static_cast<bool *>(k.field) = !k.fallback.toBool(); break;
    case KeyKind::Text: {
        const QByteArray text = QStringLiteral("%1 a,b;c=d Жё \"q\" @x").arg(n).toUtf8();
        settings_copy_text(static_cast<char *>(k.field), k.size, text);
        break;
    }
    case KeyKind::Baud: *static_cast<int *>(k.field) = 4; break;
    case KeyKind::DataBits: *static_cast<int *>(k.field) = 0; break;
    case KeyKind::StopBits: *static_cast<int *>(k.field) = 1; break;
    case KeyKind::Parity: *static_cast<int *>(k.field) = 3; break;
    case KeyKind::Flow: *static_cast<int *>(k.field) = 2; break;
    }
}

// How an intact file the program wrote may come back from an editor.
struct EditedFile {
    const char *name;
    QByteArray (*edit)(const QByteArray &written);
};
void PrintTo(const EditedFile &e, std::ostream *os) { *os << e.name; }

class IntactFile : public SettingsFile, public ::testing::WithParamInterface<EditedFile> {};

// A byte-order mark in front was taken for a damaged first line: the file was
// called damaged and copied aside, though every setting was read.
TEST_P(IntactFile, EveryKeyRoundTripsWithUnusualValues)
{
    std::vector<SettingsKey> keys = settings_keys(sdr_settings);
    for (size_t i = 0; i < keys.size(); ++i)
        set_unusual(keys[i], static_cast<int>(i));
    // The band memory is applied at load; keep it in range so BandSelect survives.
    sdr_settings.BandSelect = 7;
    std::vector<QByteArray> before;
    for (const SettingsKey &k : keys)
        before.push_back(field_bytes(k));

    ASSERT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    ASSERT_TRUE(write_bytes(path(), GetParam().edit(file_bytes(path()))));
    reset_globals();
    // Quotes, commas, '=' and Cyrillic in the texts: still an intact file.
    EXPECT_EQ(load_damage(), "");
    EXPECT_FALSE(QFile::exists(copy_path()));

    // The first group (BAND1) as well as the others.
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString name = keys[i].group + "/" + keys[i].key;
        if (name == "DEFAULT/ModeSelect" || name == "DEFAULT/FilterSelect")
            continue;  // replaced by the current band memory at load
        EXPECT_EQ(field_bytes(keys[i]), before[i]) << qPrintable(name);
    }
    EXPECT_EQ(sdr_settings.ModeSelect, sdr_settings.Band[7].RxMode);
    EXPECT_EQ(sdr_settings.FilterSelect, sdr_settings.Band[7].RxFilter);

    // The close writes the file as the program does, whatever the editor left.
    QString problem;
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings, &problem), 0);
    EXPECT_EQ(problem, "");
    const QByteArray saved = file_bytes(path());
    EXPECT_TRUE(saved.startsWith("[BAND1]\nName=")) << saved.left(16).toHex(' ').toStdString();
    EXPECT_FALSE(saved.contains('\r'));
    QSettings file(path(), QSettings::IniFormat);
    EXPECT_EQ(file.allKeys().size(), 543);
    EXPECT_EQ(file.childGroups().size(), 49);
}

INSTANTIATE_TEST_SUITE_P(Table, IntactFile, ::testing::Values(
    EditedFile{"AsWritten", [](const QByteArray &written) { return written; }},
    EditedFile{"ByteOrderMark", with_byte_order_mark},
    EditedFile{"ByteOrderMarkAndCrlf", [](const QByteArray &written) {
        return with_byte_order_mark(with_crlf_line_ends(written));
    }}),
    [](const ::testing::TestParamInfo<EditedFile> &info) { return info.param.name; });

TEST_F(SettingsFile, KeysNameTheFieldsOfTheirGroup)
{
    struct Row {
        const char *key;
        int *field;
        int value;
    };
    sdr_settings.BandSelect = 2;
    const Row rows[] = {
        {"BAND24/TxAntenna", &sdr_settings.Band[23].TxAntenna, 6},
        {"BAND1/RxAntenna", &sdr_settings.Band[0].RxAntenna, 3},
        {"RX2/RxWindowType", &sdr_settings.Rx[1].RxWindowType, 5},
        {"TX1/TxAverageNum", &sdr_settings.Tx[0].TxAverageNum, 9},
        {"DIGIO/AudioOutGain", &digio_options.AudioOutGain, 44},
        {"CAT/Port", &cat_options.Serial.Port, 7},
        {"DIGIO/Port", &digio_options.Serial.Port, 5},
        {"DEFAULT/ZoomSlider", &sdr_settings.ZoomSlider, 77},
        {"DISPLAY/WaterfallInterval", &sdr_settings.WaterfallInterval, 33},
    };
    for (const Row &r : rows)
        *r.field = r.value;
    std::strcpy(cw_messages[15].Chars, "CQ TEST");
    settings_save("orvex.ini", sdr_settings);
    QSettings file(path(), QSettings::IniFormat);
    for (const Row &r : rows)
        EXPECT_EQ(file.value(r.key).toInt(), r.value) << r.key;
    EXPECT_EQ(file.value("CW_MSG16/Chars").toString(), "CQ TEST");
}

TEST_F(SettingsFile, MissingFileGivesEveryDefaultAndBandOneTunes)
{
    load();
    const SdrSettings &s = sdr_settings;
    EXPECT_EQ(s.SdrDevice, 4);
    EXPECT_STREQ(s.DeviceName, "hermes");
    EXPECT_STREQ(s.DeviceArgs, "type=hermes");
    EXPECT_STREQ(s.RxAntennaNames, "RX-1,RX-2,RX-3,RX-4");
    EXPECT_DOUBLE_EQ(s.MasterClockRate, 30.72e6);
    EXPECT_TRUE(s.SwapIQ);
    EXPECT_FALSE(s.InvertSpectrum);
    EXPECT_TRUE(s.MidiEnabled);
    EXPECT_TRUE(s.Rx[0].RxEnabled);
    EXPECT_FALSE(s.Rx[1].RxEnabled);
    EXPECT_EQ(s.Rx[1].RxChannel, 1);
    EXPECT_DOUBLE_EQ(s.Rx[0].RxSampleRate, 192000);
    EXPECT_DOUBLE_EQ(s.Tx[0].TxDspRate, 48000);
    EXPECT_EQ(s.FPS, 20);
    EXPECT_STREQ(s.Color[16], "#808000");
    EXPECT_STREQ(s.Band[15].Name, "2304");
    EXPECT_DOUBLE_EQ(s.Band[20].RxFrequency, 7.5e6);
    EXPECT_DOUBLE_EQ(s.Band[23].TxEndFrequency, 25e6);
    EXPECT_EQ(s.WaterfallSlider, -120);
    EXPECT_EQ(s.DecoderMaxSpeed, 40);
    EXPECT_DOUBLE_EQ(s.DecoderBandwidth, 1000.0);
    EXPECT_EQ(s.DecoderWindowX, -1);  // never placed: beside the console
    EXPECT_EQ(s.KeyboardWindowY, -1);
    EXPECT_EQ(s.MainWindowWidth, 0);  // never placed: the form's size
    EXPECT_FALSE(s.MainWindowMaximized);
    // Band memory 1 ("160") overrides the DEFAULT group's mode 0 and filter 5.
    EXPECT_EQ(s.ModeSelect, 1);
    EXPECT_EQ(s.FilterSelect, 1);
    for (const RxSettings &rx : s.Rx) {
        EXPECT_DOUBLE_EQ(rx.RxFrequency, 1.9e6);
        EXPECT_DOUBLE_EQ(rx.RxGain, 10.0);
    }
    for (const TxSettings &tx : s.Tx) {
        EXPECT_DOUBLE_EQ(tx.TxFrequency, 1.9e6);
        EXPECT_DOUBLE_EQ(tx.TxGain, 0.0);
    }
    EXPECT_EQ(digio_options.AudioSampleRate, 9600);
    EXPECT_EQ(digio_options.AudioInGain, 0);
    EXPECT_EQ(digio_options.Serial.BaudRate, 7);
    EXPECT_EQ(cat_options.Serial.Port, 1);
    EXPECT_EQ(cat_options.Serial.BaudRate, 3);
    EXPECT_STREQ(cat_options.OmniRigFilename, "TS-2000.ini");
    EXPECT_EQ(s.ColorTable[2], QColor(Qt::black));
    EXPECT_EQ(s.ColorTable[15], QColor(Qt::darkBlue));
}

TEST_F(SettingsFile, CurrentBandGivesModeAndFilter)
{
    write("DEFAULT", "BandSelect", 5);
    write("DEFAULT", "ModeSelect", 2);
    write("BAND6", "RxMode", 5);
    write("BAND6", "RxFilter", 7);
    load();
    EXPECT_EQ(sdr_settings.ModeSelect, 5);
    EXPECT_EQ(sdr_settings.FilterSelect, 7);
    EXPECT_DOUBLE_EQ(sdr_settings.Rx[1].RxFrequency, 14.2e6);
}

TEST_F(SettingsFile, BandSelectOutOfRangeStillTunesBandOne)
{
    write("DEFAULT", "BandSelect", 24);
    load();
    EXPECT_EQ(sdr_settings.BandSelect, 0);
    EXPECT_DOUBLE_EQ(sdr_settings.Rx[0].RxFrequency, 1.9e6);
    EXPECT_DOUBLE_EQ(sdr_settings.Tx[1].TxFrequency, 1.9e6);
}

TEST_F(SettingsFile, LongTextsAreCutAndTheLoadGoesOn)
{
    write("SDR", "DeviceName", QString(100, 'x'));
    write("BAND3", "Name", QString(70, QChar(0x0416)));  // two bytes each
    load();
    EXPECT_EQ(std::strlen(sdr_settings.DeviceName), 63u);
    EXPECT_EQ(std::strlen(sdr_settings.Band[2].Name), 62u);  // no half character
    EXPECT_STREQ(sdr_settings.DeviceArgs, "type=hermes");
    EXPECT_DOUBLE_EQ(sdr_settings.Band[2].RxFrequency, 6.0e6);
}

struct BadValue {
    const char *group, *key, *text;
    std::function<double()> read;
    double want;
};
void PrintTo(const BadValue &b, std::ostream *os) { *os << b.key << "=" << b.text; }

class UnusableValues : public SettingsFile, public ::testing::WithParamInterface<BadValue> {};

TEST_P(UnusableValues, AreReplacedByTheDefault)
{
    const BadValue b = GetParam();
    write(b.group, b.key, b.text);
    load();
    EXPECT_DOUBLE_EQ(b.read(), b.want);
    // Every block the layers are opened with has a size they can hold.
    settings_derive_block_sizes(sdr_settings);
    for (const RxSettings &rx : sdr_settings.Rx) {
        EXPECT_GE(rx.RxDspSamples, 1);
        EXPECT_LE(rx.RxDspSamples, kMaxBlockSamples);
        EXPECT_GE(rx.RxAudioSamples, 1);
    }
    EXPECT_GE(sdr_settings.Tx[0].TxDspSamples, 1);
    EXPECT_GE(sdr_settings.Tx[0].TxAudioSamples, 1);
    // What a later save writes is what the program used.
    settings_save("orvex.ini", sdr_settings);
    QSettings file(path(), QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(file.value(QString(b.group) + "/" + b.key).toDouble(), b.want);
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableValues, ::testing::Values(
    BadValue{"DEFAULT", "BandSelect", "24", [] { return sdr_settings.BandSelect; }, 0},
    BadValue{"DEFAULT", "BandSelect", "-1", [] { return sdr_settings.BandSelect; }, 0},
    BadValue{"BAND1", "RxMode", "11", [] { return sdr_settings.ModeSelect; }, 1},
    BadValue{"BAND1", "RxFilter", "12", [] { return sdr_settings.FilterSelect; }, 1},
    BadValue{"RX1", "RxChannel", "2", [] { return sdr_settings.Rx[0].RxChannel; }, 0},
    BadValue{"TX2", "TxChannel", "-1", [] { return sdr_settings.Tx[1].TxChannel; }, 1},
    BadValue{"RX1", "RxSampleRate", "0", [] { return sdr_settings.Rx[0].RxSampleRate; }, 192000},
    // Rates that converted to int out of range or to a zero divisor.
    BadValue{"RX1", "RxSampleRate", "1e-9", [] { return sdr_settings.Rx[0].RxSampleRate; }, 192000},
    BadValue{"RX1", "RxSampleRate", "0.3", [] { return sdr_settings.Rx[0].RxSampleRate; }, 192000},
    BadValue{"RX1", "RxDspRate", "2e11", [] { return sdr_settings.Rx[0].RxDspRate; }, 192000},
    BadValue{"RX2", "RxAudioRate", "2e11", [] { return sdr_settings.Rx[1].RxAudioRate; }, 48000},
    BadValue{"TX1", "TxSampleRate", "0.01", [] { return sdr_settings.Tx[0].TxSampleRate; }, 48000},
    // Usable alone, but 4096 samples at 1 Hz processed at 192 kHz is no block.
    BadValue{"RX1", "RxSampleRate", "1", [] { return sdr_settings.Rx[0].RxSampleRate; }, 192000},
    BadValue{"RX2", "RxNumSamples", "3", [] { return sdr_settings.Rx[1].RxNumSamples; }, 4096},
    BadValue{"RX2", "RxDspRate", "-48000", [] { return sdr_settings.Rx[1].RxDspRate; }, 192000},
    BadValue{"TX1", "TxAudioRate", "nan", [] { return sdr_settings.Tx[0].TxAudioRate; }, 48000},
    BadValue{"RX1", "RxNumSamples", "1000000", [] { return sdr_settings.Rx[0].RxNumSamples; }, 4096},
    BadValue{"TX1", "TxNumSamples", "0", [] { return sdr_settings.Tx[0].TxNumSamples; }, 4096},
    BadValue{"DIGIO", "AudioInGain", "1e12", [] { return digio_options.AudioInGain; }, 0},
    BadValue{"DIGIO", "AudioSampleRate", "0", [] { return digio_options.AudioSampleRate; }, 9600},
    BadValue{"DIGIO", "AudioNumChannels", "8", [] { return digio_options.AudioNumChannels; }, 2},
    BadValue{"BAND2", "RxFrequency", "inf", [] { return sdr_settings.Band[1].RxFrequency; }, 3.8e6},
    BadValue{"DISPLAY", "FPS", "0", [] { return sdr_settings.FPS; }, 20},
    BadValue{"DEFAULT", "KeyerSpeed", "-5", [] { return sdr_settings.KeyerSpeed; }, 18},
    BadValue{"DEFAULT", "KeyerSpeed", "fast", [] { return sdr_settings.KeyerSpeed; }, 18}));

TEST_F(SettingsFile, ConversionsOfPresentKeys)
{
    write("CAT", "PortEnabled", "1");
    write("DIGIO", "PortEnabled", "false");
    write("DIGIO", "AudioInGain", "37.9");
    write("SDR", "SdrDevice", "abc");
    write("SDR", "SwapIQ", "FALSE");
    write("CAT", "StopBits", "1.5");
    write("DIGIO", "StopBits", "x");
    write("CAT", "Parity", "odd");
    write("DIGIO", "FlowControl", "Custom");
    write("CAT", "BaudRate", "115200");
    load();
    EXPECT_TRUE(cat_options.Serial.PortEnabled);
    EXPECT_FALSE(digio_options.Serial.PortEnabled);
    EXPECT_EQ(digio_options.AudioInGain, 37);
    // Text is no device number: the key's default, not the 0 (demo) it used to give.
    EXPECT_EQ(sdr_settings.SdrDevice, 4);
    EXPECT_FALSE(sdr_settings.SwapIQ);
    EXPECT_EQ(cat_options.Serial.StopBits, 1);
    // Not a stop-bit count: the key's default, 1.
    EXPECT_EQ(digio_options.Serial.StopBits, 0);
    EXPECT_EQ(cat_options.Serial.Parity, 0);
    EXPECT_EQ(digio_options.Serial.FlowControl, 3);
    EXPECT_EQ(cat_options.Serial.BaudRate, 3);
    settings_save("orvex.ini", sdr_settings);
    QSettings file(path(), QSettings::IniFormat);
    EXPECT_EQ(file.value("CAT/Parity").toString(), "None");
    EXPECT_EQ(file.value("CAT/BaudRate").toString(), "9600");
    EXPECT_EQ(file.value("DIGIO/StopBits").toString(), "1");
    EXPECT_EQ(file.value("DIGIO/AudioInGain").toString(), "37");
}

TEST_F(SettingsFile, UnquotedListIsOneText)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SDR]\nRxAntennaNames=A,B,C\n");
    f.close();
    load();
    EXPECT_STREQ(sdr_settings.RxAntennaNames, "A,B,C");
}

TEST_F(SettingsFile, HomeWithNonAsciiNameHoldsTheFile)
{
    const QString folder = home.path() + "/Пётр";
    qputenv("HOME", folder.toUtf8());
    QDir().mkpath(settings_folder());
    sdr_settings.Volume = 42;
    settings_save("orvex.ini", sdr_settings);
    EXPECT_TRUE(QFile::exists(folder + "/AppData/Roaming/Orvex/orvex.ini"));
    qputenv("HOME", home.path().toUtf8());
}

TEST_F(SettingsFile, UnwritableFileIsReported)
{
    QDir().mkpath(path());  // a folder where the file should be
    std::vector<QString> lines;
    static std::vector<QString> *sink = nullptr;
    sink = &lines;
    QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { sink->push_back(m); });
    QString problem;
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings, &problem), -1);
    qInstallMessageHandler(old);
    bool reported = false;
    for (const QString &l : lines)
        reported |= l.startsWith("settings_save: " + path() + ": settings not saved: ");
    EXPECT_TRUE(reported);
    // The operator is told the system's reason, and that the file stays.
    EXPECT_TRUE(problem.startsWith("settings not saved: orvex.ini cannot be read (")) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith("); orvex.ini kept as it was")) << problem.toStdString();
    EXPECT_FALSE(problem.contains("()"));
}

// The note said "the file is rewritten when the program closes" of a file
// that could not be read, which the close does not write over.
TEST_F(SettingsFile, FileThatCannotBeReadIsToldAsLeftAsItIs)
{
    QDir().mkpath(path());  // a folder where the file should be: unreadable as a file, even as root
    const QString note = load_damage();
    EXPECT_TRUE(note.startsWith("The settings file " + path() + " is damaged (it is a folder, not a file)"))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith("the file is left as it is, and what the program holds at its close is not saved."))
        << note.toStdString();
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings), -1);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// The start waited for ever on a FIFO named orvex.ini (the store's open
// waited for a writer); a folder of that name is no file either. Each is
// told, and every setting takes its default.
TEST_F(SettingsFile, WhatIsNoPlainFileIsToldAndNotWaitedFor)
{
    const struct {
        const char *what;
        bool (*make)(const QString &path);
        const char *why;
    } kCases[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "is a FIFO, not a file"},
        {"folder", [](const QString &p) { return QDir().mkpath(p); }, "is a folder, not a file"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        QDir(path()).removeRecursively();
        ASSERT_TRUE(c.make(path()));
        const QString note = load_damage();
        EXPECT_TRUE(note.startsWith(QStringLiteral("The settings file %1 is damaged (it %2): every setting fell back")
                                        .arg(path(), c.why)))
            << note.toStdString();
        EXPECT_EQ(sdr_settings.Volume, 10);
        EXPECT_EQ(sdr_settings.Rx[0].RxSampleRate, 192000.0);
        // Nor does the close wait on it, or write over it.
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), -1);
        EXPECT_FALSE(QFileInfo(path()).isFile());
    }
}

// A lock file another host left (its process cannot be checked from here)
// held the save for as long as the file was younger than the store's
// stale-lock time, and a fresh one kept coming: the save waits a bounded
// while, takes the lock with a log line and writes.
TEST_F(SettingsFile, LockLeftByAnotherHostIsTakenAfterABoundedWait)
{
    QDir().mkpath(settings_folder());
    ASSERT_TRUE(write_foreign_lock(path() + ".lock"));
    sdr_settings.Volume = 37;
    LogCapture log;
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    const qint64 ms = took.elapsed();
    EXPECT_GE(ms, kSettingsLockWaitMs - 50);
    EXPECT_LT(ms, kSettingsLockWaitMs + 5000);
    EXPECT_TRUE(log.has(QStringLiteral("\"orvex\" on host \"another-host\") is still held after")));
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("DEFAULT/Volume").toInt(), 37);
    EXPECT_FALSE(QFile::exists(path() + ".lock"));
}

// A lock file no writer holds any more: one cut before its owner's words
// were in it (a kill, a full disk) held every later save for the whole
// bounded wait, as did one naming this very process.
struct LeftLock {
    const char *name;
    std::function<QByteArray()> words;
};
void PrintTo(const LeftLock &l, std::ostream *os) { *os << l.name; }

class LockLeftBehind : public SettingsFile, public ::testing::WithParamInterface<LeftLock> {};

TEST_P(LockLeftBehind, IsTakenAtOnce)
{
    QDir().mkpath(settings_folder());
    const QString lock = path() + ".lock";
    ASSERT_TRUE(write_bytes(lock, GetParam().words()));
    QFile aged(lock);
    ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    aged.close();
    sdr_settings.Volume = 38;
    LogCapture log;
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
    EXPECT_LT(took.elapsed(), kSettingsLockWaitMs);
    EXPECT_FALSE(log.has(QStringLiteral("is still held after")));
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("DEFAULT/Volume").toInt(), 38);
    EXPECT_FALSE(QFile::exists(lock));
}

INSTANTIATE_TEST_SUITE_P(Table, LockLeftBehind, ::testing::Values(
    LeftLock{"Empty", [] { return QByteArray(); }},
    // Under this program's own name: the store takes a running process's
    // lock under another name for one whose number was reused.
    LeftLock{"OfThisProcess", [] {
        return QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
               QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).fileName().toUtf8() + "\n" +
               QSysInfo::machineHostName().toUtf8() + "\n";
    }},
    LeftLock{"OfADeadProcess", [] { return "999999999\norvex\n" + QSysInfo::machineHostName().toUtf8() + "\n"; }}),
    [](const ::testing::TestParamInfo<LeftLock> &info) { return info.param.name; });

// A file that lacks keys, but is sound, is what an operator writes by hand
// (the radio's address before the first start) or what an older program
// left: its missing keys get their defaults without a note.
TEST_F(SettingsFile, FileThatOnlyLacksKeysMakesNoNoteAndNoCopy)
{
    ASSERT_TRUE(QDir().mkpath(settings_folder()));
    const QByteArray by_hand = "[SDR]\nDeviceArgs=\"type=hermes,addr=127.0.0.2\"\n; my radio\n";
    // Also as a Windows editor saves it: its first group's key was still read.
    for (const QByteArray &bytes : {by_hand, with_byte_order_mark(with_crlf_line_ends(by_hand))}) {
        SCOPED_TRACE(bytes.left(8).toHex(' ').toStdString());
        reset_globals();
        ASSERT_TRUE(write_bytes(path(), bytes));
        EXPECT_EQ(load_damage(), "");
        EXPECT_STREQ(sdr_settings.DeviceArgs, "type=hermes,addr=127.0.0.2");
        EXPECT_FALSE(QFile::exists(copy_path()));
    }
}

// Without a temporary copy the store reads the file itself, past the mark.
TEST_F(SettingsFile, FileWithAMarkIsStillReadWhenNoCopyWithoutItCanBeMade)
{
    ASSERT_TRUE(QDir().mkpath(settings_folder()));
    ASSERT_TRUE(write_bytes(path(), with_byte_order_mark("[SDR]\nDeviceName=demo\n")));
    // A file as the folder for temporary files: nothing can be made in it, even as root.
    const QByteArray old_tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", path().toUtf8());
    LogCapture log;
    load_damage();
    if (old_tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old_tmp);
    EXPECT_TRUE(log.has("starts with a byte-order mark and no copy without it can be made"));
    EXPECT_STREQ(sdr_settings.DeviceName, "demo");
}

class DamagedFile : public SettingsFile, public ::testing::WithParamInterface<SettingsDamage> {
protected:
    // The file as the program writes it, with an unusual volume, then damaged.
    QByteArray write_damaged()
    {
        load();
        sdr_settings.Volume = 33;
        EXPECT_EQ(settings_save("orvex.ini", sdr_settings), 0);
        reset_globals();
        const QByteArray damaged = GetParam().damage(file_bytes(path()));
        EXPECT_TRUE(write_bytes(path(), damaged));
        return damaged;
    }
};

TEST_P(DamagedFile, LoadNamesWhatFellBackAndKeepsACopy)
{
    const QByteArray damaged = write_damaged();
    LogCapture log;
    const QString note = load_damage();
    EXPECT_TRUE(note.startsWith("The settings file " + path() + " is damaged (")) << note.toStdString();
    EXPECT_TRUE(note.contains(GetParam().fell_back)) << note.toStdString();
    // Counted in the file as found, a byte-order mark in front adding none.
    if (const char *line = GetParam().first_damaged_line) {
        const QString first = QStringLiteral("is damaged (line %1: ").arg(line_starting_with(damaged, line));
        EXPECT_TRUE(note.contains(first)) << note.toStdString();
    }
    EXPECT_TRUE(note.contains(" fell back to the defaults. ")) << note.toStdString();
    EXPECT_TRUE(note.endsWith("A copy of it is kept as orvex.ini.damaged; the file is rewritten when the "
                              "program closes."))
        << note.toStdString();
    EXPECT_TRUE(log.has_prefix("settings_load: The settings file "));
    EXPECT_EQ(file_bytes(copy_path()), damaged);
    // What the damage left standing is still read.
    if (QString(GetParam().fell_back) != "every setting") {
        EXPECT_EQ(sdr_settings.Volume, 33);
    }
    // The damaged key does not keep the lines it swallowed.
    EXPECT_STREQ(sdr_settings.TxAntennaNames, "TX-1,TX-2");
    EXPECT_TRUE(sdr_settings.Rx[0].RxEnabled);
}

// The store reads a damaged file back before it writes, keeps the format
// error of that read as its status, and the save took it for a failed write.
TEST_P(DamagedFile, SaveOverItReportsSuccessAndLeavesAnIntactFile)
{
    write_damaged();
    // The close saves what the start loaded (zeroed records would hold
    // rates and sizes the next load must replace).
    EXPECT_NE(load_damage(), "");
    sdr_settings.Volume = 44;
    QString problem;
    EXPECT_EQ(settings_save("orvex.ini", sdr_settings, &problem), 0);
    EXPECT_EQ(problem, "");
    reset_globals();
    EXPECT_EQ(load_damage().toStdString(), "");
    EXPECT_EQ(sdr_settings.Volume, 44);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(settings_damages()),
                         [](const ::testing::TestParamInfo<SettingsDamage> &info) { return info.param.name; });

// A damaged file whose rewrite fails is still reported: a name one short of
// the system's limit leaves no room for the store's temporary file beside it,
// whoever runs the test.
TEST_F(SettingsFile, FailedWriteOverADamagedFileIsStillReported)
{
    const QByteArray name(250, 'o');
    ASSERT_TRUE(QDir().mkpath(settings_folder()));
    ASSERT_TRUE(write_bytes(settings_folder() + QString::fromLatin1(name), "[SDR]\nDeviceName=demo\n[DEFAULT\n"));
    QString problem;
    EXPECT_EQ(settings_save(name.constData(), sdr_settings, &problem), -1);
    EXPECT_TRUE(problem.startsWith("settings not saved: file name too long; ")) << problem.toStdString();
}

struct SplitCase {
    const char *text;
    int max;
    std::vector<std::string> want;
};
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.max << ":" << c.want.size(); }

class SplitNames : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitNames, TakesNonEmptyRunsUpToTheLimit)
{
    const SplitCase c = GetParam();
    char names[10][kNameEntrySize] = {};
    const int n = split_names(c.text, static_cast<int>(std::strlen(c.text)), names, c.max);
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(names[i], c.want[i]);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitNames, ::testing::Values(
    SplitCase{"RX-1,RX-2,RX-3,RX-4", 8, {"RX-1", "RX-2", "RX-3", "RX-4"}},
    SplitCase{"A,,B\n", 8, {"A", "B"}},
    SplitCase{",A", 8, {"A"}},
    SplitCase{"", 8, {}},
    SplitCase{",\n,", 8, {}},
    SplitCase{"1,2,3,4,5,6,7,8,9,10", 8, {"1", "2", "3", "4", "5", "6", "7", "8"}},
    SplitCase{"0123456789012345678901234567890123456789012345678901234567890123456789,B", 8,
              {"012345678901234567890123456789012345678901234567890123456789012", "B"}}));

TEST(SerialMaps, IndexesAndTexts)
{
    struct Row {
        int (*index)(const QVariant &);
        QString (*text)(int);
        std::vector<std::pair<const char *, int>> reads;
        std::vector<std::pair<int, const char *>> writes;
    };
    const Row rows[] = {
        {serial_baud_index, serial_baud_text,
         {{"1200", 0}, {"2400", 1}, {"4800", 2}, {"9600", 3}, {"14400", 4}, {"19200", 5}, {"38400", 6}, {"57600", 7}, {"300", 3}},
         {{0, "1200"}, {4, "14400"}, {7, "57600"}, {8, "9600"}, {-1, "9600"}}},
        {serial_data_bits_index, serial_data_bits_text, {{"7", 0}, {"8", 1}, {"5", 1}}, {{0, "7"}, {1, "8"}, {9, "8"}}},
        {serial_stop_bits_index, serial_stop_bits_text, {{"1", 0}, {"1.5", 1}, {"2", 2}, {"3", 2}}, {{0, "1"}, {1, "1.5"}, {2, "2"}, {5, "1"}}},
        {serial_parity_index, serial_parity_text,
         {{"None", 0}, {"Odd", 1}, {"Even", 2}, {"Mark", 3}, {"Space", 4}, {"EVEN", 0}},
         {{1, "Odd"}, {4, "Space"}, {5, "None"}}},
        {serial_flow_index, serial_flow_text, {{"Hardware", 1}, {"Software", 2}, {"Custom", 3}, {"x", 0}},
         {{1, "Hardware"}, {3, "Custom"}, {4, "None"}}},
    };
    for (const Row &r : rows) {
        for (const auto &[text, index] : r.reads)
            EXPECT_EQ(r.index(QVariant(QString(text))), index) << text;
        for (const auto &[index, text] : r.writes)
            EXPECT_EQ(r.text(index), text) << index;
    }
}

}  // namespace
