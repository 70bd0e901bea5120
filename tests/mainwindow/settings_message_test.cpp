// The settings at the window's start and close: a damaged file is told on the
// status line at start, with what fell back, and copied aside; a file that
// cannot be written is told on the status line and in the log, never in a box
// that holds up the end, and a lock file another host left holds the close
// only a bounded while before the settings are saved.
#include "core/settings.h"
#include "core/settings_file.h"
#include "tests/mainwindow/status_window.h"
#include "tests/support/damaged_settings.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Reads and dismisses every message box that opens while it lives.
class MessageWatch {
public:
    MessageWatch()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    texts.push_back(box->text());
                    box->accept();
                }
            }
        });
        poll_.start(20);
    }
    std::vector<QString> texts;

private:
    QTimer poll_;
};

class SettingsAtClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        status_window_prepare(home, "hermes");
        window = std::make_unique<StatusWindow>();
        window->show();
    }
    QString file() const { return home.settingsFolder() + "orvex.ini"; }

    ScopedHome home;
    std::unique_ptr<StatusWindow> window;
};

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SettingsAtClose, IntactFileMakesNoNoteAndNoCopy)
{
    EXPECT_FALSE(window->status_text().contains("settings")) << window->status_text().toStdString();
    MessageWatch watch;
    window->close();
    EXPECT_TRUE(watch.texts.empty());
    EXPECT_FALSE(QFile::exists(file() + ".damaged"));
}

class DamagedAtStart : public ::testing::TestWithParam<SettingsDamage> {
protected:
    void SetUp() override
    {
        status_window_prepare(home, "hermes");
        damaged = GetParam().damage(file_bytes(file()));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
    }
    QString file() const { return home.settingsFolder() + "orvex.ini"; }

    ScopedHome home;
    QByteArray damaged;
};

// The close said "The settings were not saved: ... (the write failed)"
// after a start with a damaged file, and the start had said nothing.
TEST_P(DamagedAtStart, IsToldWithWhatFellBackAndTheCloseSavesWithoutAlarm)
{
    auto window = std::make_unique<StatusWindow>();
    window->show();
    const QString status = window->status_text();
    EXPECT_TRUE(status.contains("The settings file " + file() + " is damaged (")) << status.toStdString();
    EXPECT_TRUE(status.contains(GetParam().fell_back)) << status.toStdString();
    EXPECT_TRUE(status.contains("the file is rewritten when the program closes")) << status.toStdString();
    EXPECT_EQ(file_bytes(file() + ".damaged"), damaged);
    sdr_settings.Volume = 27;
    MessageWatch watch;
    window->close();
    window.reset();
    EXPECT_TRUE(watch.texts.empty()) << watch.texts.front().toStdString();
    QString again;
    settings_load("orvex.ini", sdr_settings, &again);
    EXPECT_EQ(again.toStdString(), "");
    EXPECT_EQ(sdr_settings.Volume, 27);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedAtStart, ::testing::ValuesIn(settings_damages()),
                         [](const ::testing::TestParamInfo<SettingsDamage> &info) { return info.param.name; });

struct WindowValue {
    const char *name;
    const char *device;  // the settings' DeviceName
    const char *group, *key, *value;
    const char *note;    // what the status line says; empty: nothing of the settings
    std::function<double()> used;
    double want;
};
void PrintTo(const WindowValue &v, std::ostream *os) { *os << v.name; }

class ValueAtStart : public ::testing::TestWithParam<WindowValue> {
protected:
    ScopedHome home;
};

// "[RX1] RxSampleRate=12345" loaded as it was: the radio ran at a rate of
// its own, and nothing on the window said so.
TEST_P(ValueAtStart, OneTheRadioOrProgramCannotUseIsNamedOnTheStatusLineAndReplaced)
{
    const WindowValue v = GetParam();
    status_window_prepare(home, v.device);
    QSettings(home.settingsFolder() + "orvex.ini", QSettings::IniFormat)
        .setValue(QString(v.group) + "/" + v.key, v.value);
    auto window = std::make_unique<StatusWindow>();
    window->show();
    const QString status = window->status_text();
    if (*v.note)
        EXPECT_TRUE(status.endsWith(QStringLiteral("   orvex.ini: ") + v.note)) << status.toStdString();
    else
        EXPECT_FALSE(status.contains("orvex.ini")) << status.toStdString();
    EXPECT_EQ(v.used(), v.want);
    EXPECT_FALSE(QFile::exists(home.settingsFolder() + "orvex.ini.damaged"));
}

INSTANTIATE_TEST_SUITE_P(Table, ValueAtStart, ::testing::Values(
    WindowValue{"HermesReceiveRate", "hermes", "RX1", "RxSampleRate", "12345",
                "[RX1] RxSampleRate=12345 is not a rate this radio can use (it takes 48000, 96000, 192000 or "
                "384000); using 192000.",
                [] { return sdr_settings.Rx[0].RxSampleRate; }, 192000},
    WindowValue{"HermesTransmitRate", "hermes", "TX1", "TxSampleRate", "96000",
                "[TX1] TxSampleRate=96000 is not a rate this radio can use (it takes 48000); using 48000.",
                [] { return sdr_settings.Tx[0].TxSampleRate; }, 48000},
    WindowValue{"HermesRateOfItsOwn", "hermes", "RX2", "RxSampleRate", "384000", "",
                [] { return sdr_settings.Rx[1].RxSampleRate; }, 384000},
    WindowValue{"DemoTakesAnyRate", "demo", "RX1", "RxSampleRate", "12345", "",
                [] { return sdr_settings.Rx[0].RxSampleRate; }, 12345},
    WindowValue{"VolumeBeyondItsSlider", "demo", "DEFAULT", "Volume", "250",
                "[DEFAULT] Volume=250 is not usable (it takes 0 to 100); using 10.",
                [] { return sdr_settings.Volume; }, 10},
    WindowValue{"VolumeOnItsSlider", "demo", "DEFAULT", "Volume", "100", "",
                [] { return sdr_settings.Volume; }, 100},
    WindowValue{"ParityOfNoLine", "demo", "CAT", "Parity", "even",
                "[CAT] Parity=even is not usable (it takes None, Odd, Even, Mark or Space); using None.",
                [] { return cat_options.Serial.Parity; }, 0}),
    [](const ::testing::TestParamInfo<WindowValue> &info) { return info.param.name; });

// A box asked for a click at the end, and while it stood a termination
// signal no longer ended the program: the close tells it on the status line
// and in the log, and nothing waits for the operator.
TEST_F(SettingsAtClose, UnsavedSettingsAreToldOnTheStatusLineWithoutABox)
{
    // A folder where the file should be: no write can succeed, even as root.
    ASSERT_TRUE(QFile::remove(file()));
    ASSERT_TRUE(QDir().mkpath(file()));
    MessageWatch watch;
    LogCapture log;
    window->close();
    const QString said = QStringLiteral("settings not saved: orvex.ini cannot be read (");
    EXPECT_TRUE(window->status_text().contains(said)) << window->status_text().toStdString();
    EXPECT_TRUE(window->status_text().contains("; orvex.ini kept as it was")) << window->status_text().toStdString();
    EXPECT_TRUE(log.has(said));
    window.reset();
    QApplication::processEvents();
    EXPECT_TRUE(watch.texts.empty()) << watch.texts.front().toStdString();
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

// The folder that cannot be made was told only in a log line at start, and
// the operator learnt at the close that the session was lost.
TEST(SettingsFolder, ThatCannotBeMadeIsToldOnTheStatusLineAtStart)
{
    ScopedHome home;
    QFile in_the_way(home.path() + "/AppData");
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    status_window_prepare(home, "hermes");
    LogCapture log;
    auto window = std::make_unique<StatusWindow>();
    window->show();
    const QString said = "settings cannot be kept: the settings folder " + settings_folder() + " cannot be made (" +
                         home.path() + "/AppData is a file)";
    EXPECT_TRUE(window->status_text().contains(said)) << window->status_text().toStdString();
    EXPECT_TRUE(log.has(said));
    MessageWatch watch;
    window->close();
    window.reset();
    QApplication::processEvents();
    EXPECT_TRUE(watch.texts.empty());
}

TEST_F(SettingsAtClose, LockLeftByAnotherHostHoldsTheCloseABoundedWhileAndTheSettingsAreSaved)
{
    ASSERT_TRUE(write_foreign_lock(file() + ".lock"));
    sdr_settings.Volume = 23;
    MessageWatch watch;
    LogCapture log;
    QElapsedTimer took;
    took.start();
    window->close();
    window.reset();
    const qint64 ms = took.elapsed();
    std::printf("close with a foreign settings lock: %lld ms\n", static_cast<long long>(ms));
    EXPECT_LT(ms, kSettingsLockWaitMs + 5000);
    EXPECT_TRUE(watch.texts.empty());
    EXPECT_TRUE(log.has(QStringLiteral("taking it")));
    EXPECT_EQ(QSettings(file(), QSettings::IniFormat).value("DEFAULT/Volume").toInt(), 23);
}

}  // namespace
