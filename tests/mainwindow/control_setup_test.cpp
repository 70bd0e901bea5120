// The main window's control set-up: values from the settings, looks, captions
// and the connection of every control to its slot.
#include "catalogue.h"
#include "window_fixture.h"

#include "core/settings.h"
#include "core/settings_file.h"
#include "mainwindow/about_dialog.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

// Exposes the state the set-up writes, and the late connections.
class InspectedWindow : public MainWindow {
public:
    using MainWindow::ConnectControls;
    using MainWindow::pan_on;
    using MainWindow::smeter_mode;
    using MainWindow::squelch_level;
    using MainWindow::squelch_on;
    using MainWindow::status_line;
    using MainWindow::vfo_link;
    using MainWindow::zoom_on;
};

class CatServerStandIn : public QObject {
    Q_OBJECT
signals:
    void VfoAFrequencyChanged(double);
    void VfoBFrequencyChanged(double);
    void VfoAModeChanged(int);
    void VfoBModeChanged(int);
    void BandChange(int);
    void SetTxRx(int);
    void SplitChanged(bool);
    // Qt normalizes signatures, so this const reference matches the
    // "PortFailureChanged(int,QString)" used in the connection table below.
    void PortFailureChanged(int, const QString &);
    void PortClosed();
};

class DiversityPaneStandIn : public QObject {
    Q_OBJECT
signals:
    void SettingsChanged();
};

// Every test follows one order: SetUp fills the global settings, the test changes the ones it is
// about, then build() writes them out and creates the window. A change to the settings after
// build() comes too late for the constructor. The window does not exist before build(), so the
// find helpers may not be used earlier.
class ControlSetupTest : public ::testing::Test {
protected:
    // Runs once before the first test, since no widget can be built without a QApplication.
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override
    {
        // The pictures are looked up below the working directory.
        QDir::setCurrent(QStringLiteral(ORVEX_SOURCE_DIR));
        // Loaded again before each test because sdr_settings is global and would otherwise carry
        // one test's changes into the next.
        load_station_settings();
    }
    void build()
    {
        // The window loads its settings from the file when it is built.
        settings_folder_create();
        // Values left in memory alone would not test the load. The out-of-range test also expects
        // a message about the [DIGIO] section, so the file has to carry digio_options too,
        // although just sdr_settings is passed.
        settings_save("orvex.ini", sdr_settings);
        window = std::make_unique<InspectedWindow>();
        // Checked straight after construction, so a connection that failed in the constructor is
        // reported ahead of the test's own expectations.
        EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join('\n').toStdString();
    }
    // Looks a control up by its Qt object name and its class. The name must exist with that class:
    // findChild returns null otherwise, and the callers use the result directly.
    template <class T>
    T *find(const char *name) { return window->findChild<T *>(name); }
    QSlider *slider(const char *name) { return find<QSlider>(name); }
    // Looks up a plain QWidget, so one helper serves buttons, labels, combo boxes and the menu and
    // status bars.
    QString style(const char *name) { return find<QWidget>(name)->styleSheet(); }

    void TearDown() override
    {
        // Catches warnings raised after build(), such as those of a later ConnectControls call.
        EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join('\n').toStdString();
    }

    // Members are destroyed in reverse order: the window goes first, while the guard and the home
    // folder still exist. Keep the window last.
    ScopedHome home;  // each test reads and writes its own settings file
    ConnectWarningGuard guard;
    std::unique_ptr<InspectedWindow> window;
};

// The guard itself: a connection to a slot that does not exist is caught.
TEST(ConnectWarningGuardTest, CatchesAFailedConnection)
{
    ensure_application();
    ConnectWarningGuard guard;
    QObject sender;
    QObject receiver;
    // A string-based connect compiles with any slot name. It fails at run time, returning an
    // invalid connection and printing a warning, and that warning is what the guard collects.
    EXPECT_FALSE(QObject::connect(&sender, SIGNAL(destroyed()), &receiver, SLOT(NoSuchSlot())));
    // An assertion and not an expectation, because first() on an empty list is not allowed.
    ASSERT_EQ(guard.warnings().size(), 1);
    EXPECT_TRUE(guard.warnings().first().contains("NoSuchSlot"));
}

TEST_F(ControlSetupTest, SlidersTakeRangesAndValuesFromTheSettings)
{
    // The gains come from the current band memory.
    sdr_settings.Band[0].RxGain = 50;
    sdr_settings.Band[0].TxGain = 50;
    build();
    struct Expected {
        const char *name;
        int minimum, maximum, value, single, page;
    };
    // The columns after the name are minimum, maximum, value, single step and page step. In
    // several rows the page step (5) is smaller than the single step (10); the columns are not
    // swapped.
    const Expected sliders[] = {
        {"VfoAGainSlider", 0, 100, 50, 10, 5},
        {"VfoABwSlider", 0, 100, 10, 10, 5},     // 2 MHz
        {"VfoBGainSlider", 0, 100, 50, 10, 5},
        {"VfoBBwSlider", 0, 100, 40, 10, 5},     // 8 MHz
        {"MicGainSlider", 0, 100, 30, 10, 5},
        {"MonGainSlider", 0, 100, 20, 10, 5},
        {"VolGainSlider", 0, 100, 60, 10, 5},
        {"RxVacGainSlider", 0, 100, 50, 1, 10},
        {"TxVacGainSlider", 0, 100, 70, 1, 10},
        {"SpectrumSlider", 0, 10, 5, 1, 10},
        {"WaterfallSlider", -150, 0, -90, 1, 10},
        {"SquelchSlider", 0, 100, 40, 10, 5},
        {"PanSlider", 0, 100, 50, 10, 10},
        {"ZoomSlider", 0, 80, 0, 10, 10},
        {"CwSpeedSlider", 5, 40, 20, 10, 5},
    };
    for (const Expected &e : sliders) {
        // Adds the slider's name to a failure, which would otherwise show just two numbers from
        // inside the loop.
        SCOPED_TRACE(e.name);
        QSlider *s = slider(e.name);
        EXPECT_EQ(s->minimum(), e.minimum);
        EXPECT_EQ(s->maximum(), e.maximum);
        EXPECT_EQ(s->value(), e.value);
        EXPECT_EQ(s->singleStep(), e.single);
        EXPECT_EQ(s->pageStep(), e.page);
    }
    // The level is the slider's position divided by 100: position 40 gives 0.4.
    EXPECT_DOUBLE_EQ(window->squelch_level, 0.4);
    EXPECT_EQ(find<QComboBox>("VfoAAgc")->currentIndex(), 3);
    EXPECT_EQ(find<QLabel>("VfoAAgcLabel")->text(), "AGC Medium");
    // The ALC mode is not kept in the settings file.
    EXPECT_EQ(find<QComboBox>("VfoBAlc")->currentIndex(), 0);
    EXPECT_EQ(find<QLabel>("VfoBAlcLabel")->text(), "ALC ");
}

// A stored value outside a slider's range takes its key's default, which
// the slider shows, so the radio starts with what the panel shows, and the
// status line names it. The keyer speed, whose slider spans the decoder's
// speeds, is clamped to them.
TEST_F(ControlSetupTest, OutOfRangeSettingsTakeTheirDefaultsOnTheSliders)
{
    // Each value lies beyond one end of its slider: volume 150 over 100, microphone -5 under 0,
    // waterfall -200 under -150, spectrum 11 over 10, zoom 95 over 80, squelch 250 over 100, keyer
    // 60 over 40, and the audio gain 101 just one over 100.
    sdr_settings.Volume = 150;
    sdr_settings.MicGain = -5;
    sdr_settings.WaterfallSlider = -200;
    sdr_settings.SpectrumSlider = 11;
    sdr_settings.ZoomSlider = 95;
    sdr_settings.SquelchSetting = 250;
    sdr_settings.KeyerSpeed = 60;
    digio_options.AudioOutGain = 101;
    build();
    // The result tells a default from a clamp: 150 clamped would show 100, but the default 10 is
    // expected. The stored setting is compared as well, so that the slider and the value behind it
    // cannot drift apart.
    EXPECT_EQ(slider("VolGainSlider")->value(), 10);
    EXPECT_EQ(sdr_settings.Volume, 10);
    EXPECT_EQ(slider("MicGainSlider")->value(), 18);
    EXPECT_EQ(sdr_settings.MicGain, 18);
    EXPECT_EQ(slider("WaterfallSlider")->value(), -120);
    EXPECT_EQ(sdr_settings.WaterfallSlider, -120);
    EXPECT_EQ(slider("SpectrumSlider")->value(), 0);
    EXPECT_EQ(slider("ZoomSlider")->value(), 50);
    EXPECT_EQ(sdr_settings.ZoomSlider, 50);
    EXPECT_EQ(slider("SquelchSlider")->value(), 10);
    // The level follows the replaced value and not the stored one: 250 becomes 10, which gives
    // 0.1.
    EXPECT_DOUBLE_EQ(window->squelch_level, 0.1);
    // The clamped case: 60 becomes 40, the top of the slider's 5 to 40.
    EXPECT_EQ(slider("CwSpeedSlider")->value(), 40);
    EXPECT_EQ(sdr_settings.KeyerSpeed, 40);
    EXPECT_EQ(slider("RxVacGainSlider")->value(), 0);
    EXPECT_EQ(digio_options.AudioOutGain, 0);
    // The first of them in the table's order (the station's records hold
    // more the load replaces, each named in the log).
    const QString status = window->status_line->text();
    EXPECT_TRUE(status.contains("[DIGIO] AudioOutGain=101 is not usable (it takes 0 to 100); using 0."))
        << status.toStdString();
}

// Covers both ends of the scale: 1.5 MHz gives position 0 and 60 MHz gives 100. The range test
// above has points between them, with 2 MHz at 10 and 8 MHz at 40.
TEST_F(ControlSetupTest, BandwidthSlidersFollowTheBandwidthSteps)
{
    sdr_settings.Rx[0].RxBandwidth = 1.5e6;
    sdr_settings.Tx[0].TxBandwidth = 60e6;
    build();
    EXPECT_EQ(slider("VfoABwSlider")->value(), 0);
    EXPECT_EQ(slider("VfoBBwSlider")->value(), 100);
}

// Looks are style sheet strings compared whole, so a changed look constant is followed here, while
// a control given another look fails under its own name.
TEST_F(ControlSetupTest, LooksShowTheStartState)
{
    sdr_settings.SplitVfo = true;
    sdr_settings.Squelch = 1;
    build();
    EXPECT_EQ(style("menuBar"), kLookFlatGray);
    EXPECT_EQ(style("statusBar"), kLookFlatGray);
    for (const char *gray : {"RunButton", "MoxButton", "NR_Button", "Rx2Button", "SubButton",
                             "VfoBToolButton", "BandUpButton", "RepeatButton", "CW1_Button",
                             "CW16_Button", "PeakButton"})
        EXPECT_EQ(style(gray), kLookGray) << gray;
    for (const char *blue : {"VolumeButton", "VfoABwButton", "RxVacGainLabel", "VfoBAlcButton",
                             "AvgButton", "MainButton", "VfoAToolButton", "MicGainButton",
                             "MonGainButton", "ZoomButton", "PanButton"})
        EXPECT_EQ(style(blue), kLookBlue) << blue;
    for (const char *green : {"VfoAAntenna", "VfoAAgc", "VfoBAntenna", "VfoBAlc", "VfoAButton"})
        EXPECT_EQ(style(green), kLookFlatGreen) << green;
    EXPECT_EQ(style("VfoBButton"), kLookFlatGray);
    EXPECT_EQ(style("SplitButton"), kLookBlue);
    // With split on the link value is 3; the next test expects 0 with split off.
    EXPECT_EQ(window->vfo_link, 3);
    EXPECT_EQ(style("SquelchButton"), kLookBlue);
    EXPECT_EQ(window->squelch_on, 1);
    // The start-up band switch lights the band, mode and filter keypads.
    for (const char *keypad : {"B2_Button", "USB_Button", "F6_Button", "BandButton"})
        EXPECT_EQ(style(keypad), QString(kLookGray)) << keypad;
    for (const char *lit : {"B1_Button", "LSB_Button", "F1_Button"})
        EXPECT_EQ(style(lit), QString(kLookBlue)) << lit;
    EXPECT_TRUE(style("CwKeyboardButton").isEmpty());
}

// Changes no setting, so it relies on the station settings having split and squelch off.
TEST_F(ControlSetupTest, SplitAndSquelchOffStartGray)
{
    build();
    EXPECT_EQ(style("SplitButton"), kLookGray);
    EXPECT_EQ(window->vfo_link, 0);
    EXPECT_EQ(style("SquelchButton"), kLookGray);
}

TEST_F(ControlSetupTest, ButtonsShowTheirPictures)
{
    build();
    auto *run = find<QPushButton>("RunButton");
    EXPECT_FALSE(run->icon().isNull());
    EXPECT_EQ(run->iconSize(), QSize(40, 24));
    auto *keyboard = find<QPushButton>("CwKeyboardButton");
    EXPECT_FALSE(keyboard->icon().isNull());
    EXPECT_EQ(keyboard->iconSize(), QSize(51, 25));
    auto *decoder = find<QPushButton>("CwDecoderButton");
    EXPECT_FALSE(decoder->icon().isNull());
    EXPECT_EQ(decoder->iconSize(), QSize(51, 26));
    // Loads each picture itself from the resources built into the program. QPixmap reports a
    // missing or unreadable file by being null, not by an error.
    for (const char *file : {"power_button_off", "power_button_on", "keyer", "morse", "smeter"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/icons/") + file + ".png").isNull()) << file;
}

// Started from a folder without the pictures, the buttons and S-meter 1
// still show theirs.
TEST_F(ControlSetupTest, PicturesShowWhereverTheProgramIsStartedFrom)
{
    // Undoes the folder SetUp chose, and must come before build(), which loads the pictures. The
    // working directory belongs to the whole process; the next test's SetUp sets it back.
    QDir::setCurrent(QDir::tempPath());
    build();
    EXPECT_FALSE(find<QPushButton>("RunButton")->icon().isNull());
    EXPECT_FALSE(find<QPushButton>("CwDecoderButton")->icon().isNull());
    const QLabel *meter = find<QLabel>("SMeter1");
    EXPECT_FALSE(meter->pixmap().isNull());
}

// Array indexes start at 0 and button names at 1, so Band[7] belongs to B8_Button and
// cw_messages[15] to CW16_Button.
TEST_F(ControlSetupTest, MemoryButtonsTakeTheMemoryNames)
{
    settings_copy_text(sdr_settings.Band[7].Name, sizeof sdr_settings.Band[7].Name, "");
    settings_copy_text(cw_messages[15].Name, sizeof cw_messages[15].Name, "CQ");
    build();
    EXPECT_EQ(find<QPushButton>("B1_Button")->text(), "160");
    EXPECT_EQ(find<QPushButton>("B8_Button")->text(), "");
    EXPECT_EQ(find<QPushButton>("B17_Button")->text(), "WWV1");
    EXPECT_EQ(find<QPushButton>("B24_Button")->text(), "GEN");
    EXPECT_EQ(find<QPushButton>("CW1_Button")->text(), "M1");
    EXPECT_EQ(find<QPushButton>("CW16_Button")->text(), "CQ");
}

// Builds at run time what the SIGNAL macro makes from literal text: a code digit followed by the
// signature, for example "2valueChanged(int)" for a QSlider. Any class not listed is treated as a
// button and gets pressed().
QByteArray signal_of(const QString &class_name)
{
    QByteArray signature = class_name == "QSlider"     ? "valueChanged(int)"
                           : class_name == "QComboBox" ? "currentIndexChanged(int)"
                           : class_name == "QAction"   ? "triggered()"
                                                       : "pressed()";
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

// The counterpart for SLOT, with its own code digit: RunButtonPressed on a button becomes
// "1RunButtonPressed()". The arguments are chosen from the object's real class, while signal_of
// goes by the catalogue's class name, so the two must agree for a connection to be found.
QByteArray slot_of(QObject *sender, const QString &slot)
{
    // The slot takes what the signal carries.
    QByteArray arguments = "()";
    if (qobject_cast<QSlider *>(sender) || qobject_cast<QComboBox *>(sender))
        arguments = "(int)";
    return QByteArray::number(QSLOT_CODE) + slot.toLatin1() + arguments;
}

// Each connection is removed once; a missing one makes disconnect fail.
TEST_F(ControlSetupTest, EveryControlIsConnectedToItsSlot)
{
    build();
    int connected = 0;
    for (const CatalogueRow &row : catalogue()) {
        if (row.slot.isEmpty())
            continue;
        SCOPED_TRACE(row.name.toStdString());
        QObject *sender = window->findChild<QObject *>(row.name);
        // Ends the test at once, since a null sender cannot be passed on to disconnect.
        ASSERT_NE(sender, nullptr);
        EXPECT_TRUE(QObject::disconnect(sender, signal_of(row.class_name).constData(), window.get(),
                                        slot_of(sender, row.slot).constData()));
        EXPECT_FALSE(QObject::disconnect(sender, signal_of(row.class_name).constData(), window.get(),
                                         slot_of(sender, row.slot).constData()))
            << "connected twice";
        ++connected;
    }
    // Counts the catalogue rows that name a slot, whether or not their checks passed. Without it,
    // an empty or shortened catalogue would let the loop pass having checked little or nothing.
    // Adding or removing a connected control changes this number.
    EXPECT_EQ(connected, 127);
    // Checked apart from the loop because these signals are the panadapter's own and carry a
    // double, or a double and a bool, which signal_of does not produce.
    QObject *spectrum = window->findChild<QObject *>("Spectrum");
    EXPECT_TRUE(QObject::disconnect(spectrum, SIGNAL(CenterFrequencyChanged(double)), window.get(),
                                    SLOT(CenterFrequency(double))));
    EXPECT_TRUE(QObject::disconnect(spectrum, SIGNAL(DemodFrequencyChanged(double,bool)),
                                    window.get(), SLOT(DemodFrequency(double,bool))));
}

TEST_F(ControlSetupTest, CatServerAndDiversityPaneConnectWhenGiven)
{
    build();
    CatServerStandIn cat;
    DiversityPaneStandIn pane;
    window->ConnectControls(&cat, &pane);
    const std::pair<const char *, const char *> cat_links[] = {
        {SIGNAL(VfoAFrequencyChanged(double)), SLOT(DigioSetVfoAFrequency(double))},
        {SIGNAL(VfoBFrequencyChanged(double)), SLOT(DigioSetVfoBFrequency(double))},
        {SIGNAL(VfoAModeChanged(int)), SLOT(DigioSetVfoAMode(int))},
        {SIGNAL(VfoBModeChanged(int)), SLOT(DigioSetVfoBMode(int))},
        {SIGNAL(BandChange(int)), SLOT(DigioBandChange(int))},
        {SIGNAL(SetTxRx(int)), SLOT(DigioSetTxRx(int))},
        {SIGNAL(SplitChanged(bool)), SLOT(DigioSetSplit(bool))},
        {SIGNAL(PortFailureChanged(int,QString)), SLOT(DigioPortFailure(int,QString))},
        {SIGNAL(PortClosed()), SLOT(DigioPortClosed())},
    };
    // disconnect returns true just when it removed a connection, so a true result proves that
    // ConnectControls made the link.
    for (const auto &[signal, slot] : cat_links)
        EXPECT_TRUE(QObject::disconnect(&cat, signal, window.get(), slot)) << slot;
    EXPECT_TRUE(QObject::disconnect(&pane, SIGNAL(SettingsChanged()), window.get(),
                                    SLOT(DiversitySettingsChanged())));
}

// The dialog runs modally, so it is inspected and closed from the event loop.
TEST_F(ControlSetupTest, AboutEntryOpensTheAboutDialog)
{
    build();
    QString title;
    bool closed_by_ok = false;
    // Must be queued before trigger(), which does not return while the modal dialog is open. The
    // dialog's own event loop then runs this function. The assertion inside leaves just the
    // function, not the test, and closed_by_ok stays false to report that.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Copied out now, because the dialog no longer exists when the title is compared.
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
        buttons->button(QDialogButtonBox::Ok)->click();
        closed_by_ok = true;
    });
    window->findChild<QAction *>("actionAbout")->trigger();
    EXPECT_TRUE(closed_by_ok);
    EXPECT_EQ(title, "Orvex");
    // The dialog has no parent that would delete it, so a forgotten one would still be among the
    // top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<AboutDialog *>(top), nullptr) << "the dialog outlived its run";
}

TEST_F(ControlSetupTest, ScreenshotOfTheFrontPanel)
{
    build();
    window->show();
    // Lets the pending show, layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QString path = save_screenshot(window.get(), "main_window");
    // Reading the file back shows that it was written and holds a picture that can be decoded.
    EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
}

}  // namespace

#include "control_setup_test.moc"
