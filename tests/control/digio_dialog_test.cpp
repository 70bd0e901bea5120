// The DIGIO dialog, offscreen: its form, every control storing into
// digio_options as the operator moves it, the device lists and the stored
// device names, and the devices PortAudio really lists on ALSA file devices.
#include "control/digio_dialog.h"

#include "control/digio.h"
#include "control/digio_devices.h"
#include "core/settings.h"
#include "core/worker.h"
#include "dsp/audio_system.h"
#include "tests/dsp/alsa_test_home.h"
#include "tests/control/port_clash_note_check.h"
#include "tests/support/form_catalogue.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_home.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pty.h>
#include <unistd.h>

namespace {

// Drives a settings dialog through its child widgets and checks what lands in the global
// digio_options. The fixture resets that global, builds the dialog from a hand-made device list
// and finds controls by object name; a test then moves a control and reads the global back.
// Destroying the dialog counts as closing it, and some values are stored only then, so tests close
// it before they check those or open another. The last two tests leave the hand-made list or the
// idle server behind: one lists PortAudio's own devices, the other runs a worker thread that
// follows the same settings.
SoundDevice device(int index, const QByteArray &name, int inputs, int outputs)
{
    // The fixed api, rate and latencies are the ones DeviceListsAndCounts expects in the log lines
    // (api=0, 48000.00, 0.01, 0.1); change them together.
    return {index, name, 0, inputs, outputs, 48000.0, 0.01, 0.1};
}

// Two with input channels, three with output channels; "both" has both.
const std::vector<SoundDevice> kDevices = {
    device(0, "mic", 2, 0), device(1, "both", 2, 2), device(2, "speaker", 0, 2),
    device(3, "vac out", 0, 8)};

// Takes the array by reference so that sizeof gives 128, not the size of a pointer. At most 127
// bytes are copied over the zeroed field, so the last byte stays the terminator.
void stored_name(char (&field)[128], const char *name)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, name, sizeof field - 1);
}

// Members are public because the free functions pick and tick, and the lambdas in the control
// table, reach the dialog through a reference to the fixture.
class DigioDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The options are global and outlive each test, so a full reset keeps one test's choices
        // out of the next.
        digio_options = DigioOptions{};
        DigioOptions &d = digio_options;
        // Off, then positions in the combo lists, not values: port 0 is COM1, baud 7 is 57600,
        // data bits 1 is 8, then the first entry for stop bits, parity and flow.
        d.Serial = {false, 0, 7, 1, 0, 0, 0};
        // Unlike the serial fields, these three hold the value itself. All three are on offer in
        // the lists, so closing the dialog has nothing to replace.
        d.AudioSampleRate = 48000;
        d.AudioNumChannels = 2;
        d.AudioBitsPerSample = 16;
    }
    DigioDialog *open(const std::vector<SoundDevice> &devices = kDevices)
    {
        // Without a parent widget the unique_ptr is the only owner. The new dialog is built before
        // the assignment destroys a previous one, so call close_dialog() first, or the old one
        // would store its closing values after the new one has read the options.
        dialog = std::make_unique<DigioDialog>(nullptr, devices);
        dialog->show();
        return dialog.get();
    }
    // Destroys the dialog without accept or reject; tests rely on the closing stores happening on
    // this path too.
    void close_dialog() { dialog.reset(); }
    // Looks up by Qt object name and type, and gives null when either does not match, so renaming
    // a control in the form means renaming it here.
    template <class T>
    T *find(const char *name) { return dialog->findChild<T *>(name); }
    QComboBox *combo(const char *name) { return find<QComboBox>(name); }
    QStringList items(const char *name)
    {
        QStringList texts;
        for (int i = 0; i < combo(name)->count(); ++i)
            texts << combo(name)->itemText(i);
        return texts;
    }

    std::unique_ptr<DigioDialog> dialog;
};

TEST_F(DigioDialogTest, FormMatchesItsObjectTable)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Digital I/O Configuration");
    EXPECT_EQ(dialog->objectName(), "DigioDialog");
    EXPECT_EQ(dialog->size(), QSize(789, 369));
    // Equal minimum and maximum sizes mean the operator cannot resize the form.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    expect_form_matches(dialog.get(), read_catalogue(QStringLiteral(ORVEX_CATALOGUE_DIR "/digio_dialog_catalogue.txt")));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(ORVEX_SCREENSHOT_DIR "/digio_dialog.png")));
    // Order matters as much as content: the serial fields store the position, so an entry inserted
    // here would change the meaning of saved settings.
    EXPECT_EQ(items("BaudComboBox"),
              QStringList({"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600"}));
    EXPECT_EQ(items("PortComboBox").size(), 16);
    EXPECT_EQ(items("PortComboBox").last(), "COM16");
    EXPECT_EQ(items("StopBitsComboBox"), QStringList({"1", "1.5", "2"}));
    EXPECT_EQ(items("ParityComboBox"), QStringList({"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(items("FlowComboBox"), QStringList({"None", "Hardware", "Software", "Custom"}));
    EXPECT_EQ(items("AudioSampleRate"), QStringList({"48000", "96000", "192000"}));
    EXPECT_EQ(items("AudioBitsPerSample"), QStringList({"16", "24", "32"}));
    EXPECT_EQ(items("AudioNumChannels"), QStringList({"1", "2"}));
}

// One row per control: what the operator does and the field that changes.
struct ControlCase {
    const char *name;
    std::function<void(DigioDialogTest &)> act;
    // Read through a function so that the field is fetched after the action, not when the table is
    // built.
    std::function<int()> field;
    int expected;
};

// GoogleTest finds this by the type's namespace and prints the case name on failure; otherwise it
// would dump the struct's bytes.
void PrintTo(const ControlCase &c, std::ostream *os) { *os << c.name; }

class DigioControls : public DigioDialogTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DigioControls, EachControlStoresTheMomentItChanges)
{
    open();
    const ControlCase &c = GetParam();
    c.act(*this);
    EXPECT_EQ(c.field(), c.expected) << "stored at once";
    // Cancel must not bring the old value back: the field was written when the control changed,
    // and the second check reads it after the dialog is gone.
    dialog->reject();
    close_dialog();
    EXPECT_EQ(c.field(), c.expected) << "Cancel keeps it";
}

// Qt signals a change only when the index differs from the current one, so a pick must move away
// from the choice shown.
void pick(DigioDialogTest &t, const char *name, int index)
{
    t.combo(name)->setCurrentIndex(index);
}

// A click toggles the box, so the outcome depends on the state it opened with; two clicks restore
// it.
void tick(DigioDialogTest &t, const char *name)
{
    QTest::mouseClick(t.find<QCheckBox>(name), Qt::LeftButton);
}

#define PICK(combo, index) [](DigioDialogTest &t) { pick(t, combo, index); }
#define TICK(box) [](DigioDialogTest &t) { tick(t, box); }
// The conversion to int lets bool and int fields share one expected column; a ticked box reads as
// 1.
#define FIELD(expr) [] { return int(digio_options.expr); }

// Serial rows expect the picked position (baud index 2 stores 2), audio format rows the value
// shown (bits index 1 stores 24). Device rows expect the position within their own list: output
// pick 2 is "vac out", whose device index is 3.
INSTANTIATE_TEST_SUITE_P(
    Controls, DigioControls,
    ::testing::Values(
        ControlCase{"port_COM16", PICK("PortComboBox", 15), FIELD(Serial.Port), 15},
        ControlCase{"port_COM11", PICK("PortComboBox", 10), FIELD(Serial.Port), 10},
        ControlCase{"port_enabled", TICK("PortEnable"), FIELD(Serial.PortEnabled), 1},
        ControlCase{"baud_4800", PICK("BaudComboBox", 2), FIELD(Serial.BaudRate), 2},
        ControlCase{"data_bits_7", PICK("DataBitsComboBox", 0), FIELD(Serial.DataBits), 0},
        ControlCase{"stop_bits_2", PICK("StopBitsComboBox", 2), FIELD(Serial.StopBits), 2},
        ControlCase{"parity_space", PICK("ParityComboBox", 4), FIELD(Serial.Parity), 4},
        ControlCase{"flow_custom", PICK("FlowComboBox", 3), FIELD(Serial.FlowControl), 3},
        ControlCase{"audio_in_enabled", TICK("AudioInEnable"), FIELD(AudioInEnabled), 1},
        ControlCase{"audio_out_enabled", TICK("AudioOutEnable"), FIELD(AudioOutEnabled), 1},
        ControlCase{"channels_1", PICK("AudioNumChannels", 0), FIELD(AudioNumChannels), 1},
        ControlCase{"bits_24", PICK("AudioBitsPerSample", 1), FIELD(AudioBitsPerSample), 24},
        ControlCase{"bits_32", PICK("AudioBitsPerSample", 2), FIELD(AudioBitsPerSample), 32},
        ControlCase{"rate_96000", PICK("AudioSampleRate", 1), FIELD(AudioSampleRate), 96000},
        ControlCase{"rate_192000", PICK("AudioSampleRate", 2), FIELD(AudioSampleRate), 192000},
        ControlCase{"input_device", PICK("AudioInDevice", 1), FIELD(AudioInDeviceNum), 1},
        ControlCase{"output_device", PICK("AudioOutDevice", 2), FIELD(AudioOutDeviceNum), 2}));

// Rig control opens its port (COM3 here) with the mcHF: choosing that port
// for the enabled DIGIO control port is told in red beside it, and stored
// all the same; another port, or the DIGIO port disabled, clears the note.
TEST_F(DigioDialogTest, PortThatRigControlUsesIsToldWhereItIsChosen)
{
    // A copy, put back at the end, since the fixture resets only digio_options and the radio's
    // name is shared with other tests.
    const QByteArray radio = sdr_settings.DeviceName;
    settings_copy_text(sdr_settings.DeviceName, int(sizeof sdr_settings.DeviceName), "mchf");
    // Position 2 is COM3. The fixture starts DIGIO on position 0, COM1, so the note is empty until
    // a pick makes the two equal.
    cat_options.Serial.Port = 2;
    digio_options.Serial.PortEnabled = true;
    const QString clash = "COM3 is already used by rig control (the mcHF's CAT port)";
    open();
    QLabel *note = find<QLabel>("PortClashNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "");
    pick(*this, "PortComboBox", 2);
    expect_clash_note_shown(note, clash, "digio_dialog_port_clash.png");
    EXPECT_EQ(digio_options.Serial.Port, 2) << "told, not refused";
    pick(*this, "PortComboBox", 3);
    EXPECT_EQ(note->text(), "");
    pick(*this, "PortComboBox", 2);
    EXPECT_EQ(note->text(), clash);
    tick(*this, "PortEnable");
    EXPECT_EQ(note->text(), "") << "a disabled port uses nothing";
    tick(*this, "PortEnable");
    EXPECT_EQ(note->text(), clash);
    close_dialog();

    open();
    EXPECT_EQ(find<QLabel>("PortClashNote")->text(), clash) << "a stored clash shows at opening";
    close_dialog();
    settings_copy_text(sdr_settings.DeviceName, int(sizeof sdr_settings.DeviceName), "hermes");
    open();
    EXPECT_EQ(find<QLabel>("PortClashNote")->text(), "") << "only the mcHF opens the rig-control port";
    close_dialog();
    settings_copy_text(sdr_settings.DeviceName, int(sizeof sdr_settings.DeviceName), radio);
}

TEST_F(DigioDialogTest, OpeningShowsTheStoredValuesAndStoresNothing)
{
    DigioOptions &d = digio_options;
    // In order: enabled, COM12, 9600 baud, 7 data bits, 2 stop bits, Even, Hardware. The values
    // differ from the fixture's, so a control left at its default would show.
    d.Serial = {true, 11, 3, 0, 2, 2, 1};
    d.AudioInEnabled = 1;
    d.AudioSampleRate = 96000;
    d.AudioNumChannels = 1;
    d.AudioBitsPerSample = 32;
    const DigioOptions before = d;
    open();
    EXPECT_EQ(combo("PortComboBox")->currentText(), "COM12");
    EXPECT_EQ(combo("BaudComboBox")->currentText(), "9600");
    EXPECT_EQ(combo("DataBitsComboBox")->currentText(), "7");
    EXPECT_EQ(combo("StopBitsComboBox")->currentText(), "2");
    EXPECT_EQ(combo("ParityComboBox")->currentText(), "Even");
    EXPECT_EQ(combo("FlowComboBox")->currentText(), "Hardware");
    EXPECT_TRUE(find<QCheckBox>("PortEnable")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("AudioInEnable")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("AudioOutEnable")->isChecked());
    EXPECT_EQ(combo("AudioSampleRate")->currentText(), "96000");
    EXPECT_EQ(combo("AudioNumChannels")->currentText(), "1");
    EXPECT_EQ(combo("AudioBitsPerSample")->currentText(), "32");
    // Compares the serial settings as one block while the dialog is still open, so filling the
    // controls must not have written through their change handlers.
    EXPECT_EQ(std::memcmp(&d.Serial, &before.Serial, sizeof d.Serial), 0);
    EXPECT_EQ(d.AudioSampleRate, 96000);
    EXPECT_EQ(d.AudioInDeviceNum, 0);
}

TEST_F(DigioDialogTest, FormatValuesTheDialogDoesNotOfferAreReplacedWhenItCloses)
{
    // Bad values are set again on each pass because the previous close has replaced them.
    for (bool accept : {true, false}) {
        digio_options.AudioSampleRate = 9600;
        digio_options.AudioNumChannels = 6;
        digio_options.AudioBitsPerSample = 20;
        open();
        // The replacement is not the nearest entry: 9600 becomes the last rate, 6 channels the
        // last count, and 20 bits the first depth.
        EXPECT_EQ(combo("AudioSampleRate")->currentText(), "192000");
        EXPECT_EQ(combo("AudioNumChannels")->currentText(), "2");
        EXPECT_EQ(combo("AudioBitsPerSample")->currentText(), "16");
        accept ? dialog->accept() : dialog->reject();
        close_dialog();
        EXPECT_EQ(digio_options.AudioSampleRate, 192000) << accept;
        EXPECT_EQ(digio_options.AudioNumChannels, 2);
        EXPECT_EQ(digio_options.AudioBitsPerSample, 16);
    }
}

TEST_F(DigioDialogTest, SerialIndexOutsideItsListShowsNoChoiceAndStays)
{
    digio_options.Serial.Port = 20;
    digio_options.Serial.Parity = -3;
    open();
    // The list has 16 entries, so position 20 selects nothing. Closing leaves serial fields alone
    // in that state, unlike the audio format values.
    EXPECT_EQ(combo("PortComboBox")->currentIndex(), -1);
    EXPECT_EQ(combo("ParityComboBox")->currentIndex(), -1);
    close_dialog();
    EXPECT_EQ(digio_options.Serial.Port, 20);
    EXPECT_EQ(digio_options.Serial.Parity, -3);
}

TEST_F(DigioDialogTest, DeviceListsAndCounts)
{
    // Must exist before the dialog opens, because the device lines are logged while it fills its
    // lists.
    LogCapture log;
    open();
    EXPECT_EQ(items("AudioInDevice"), QStringList({"mic", "both"}));
    EXPECT_EQ(items("AudioOutDevice"), QStringList({"both", "speaker", "vac out"}));
    // The four devices give 2 + 3 entries, as "both" counts in each list.
    EXPECT_EQ(digio_options.AudioInDeviceCount, 2);
    EXPECT_EQ(digio_options.AudioOutDeviceCount, 3);
    EXPECT_TRUE(log.has_line("Input Device (1): name=both api=0 inp_chan:2 def_rate:48000.00 ll:0.01 hl:0.1"));
    // The number in brackets is the device's own index, 3, not its position in the output list, 2.
    EXPECT_TRUE(log.has_line("Output Device (3): name=vac out api=0 out_chan:8 def_rate:48000.00 ll:0.01 hl:0.1"));
}

// The stored name is what the audio classes find the device by: only the
// operator's pick replaces it, whatever happened to the list meanwhile.
TEST_F(DigioDialogTest, StoredDeviceNameSurvivesAChangedList)
{
    stored_name(digio_options.AudioOutDevice, "vac out");
    digio_options.AudioOutDeviceNum = 2;
    // A device was plugged in before it: the list moved.
    std::vector<SoundDevice> moved = kDevices;
    // The outputs become usb headset, both, speaker, vac out. The stored number 2 now points at
    // "speaker", so only a match by name finds "vac out", at 3.
    moved.insert(moved.begin(), device(9, "usb headset", 0, 2));
    open(moved);
    EXPECT_EQ(combo("AudioOutDevice")->currentText(), "vac out");
    dialog->reject();
    close_dialog();
    EXPECT_STREQ(digio_options.AudioOutDevice, "vac out");
    // The number follows the name to its new position, even though the dialog was cancelled.
    EXPECT_EQ(digio_options.AudioOutDeviceNum, 3);

    // The device is gone: no choice is shown, the name stays for its return.
    open({device(0, "speaker", 0, 2)});
    EXPECT_EQ(combo("AudioOutDevice")->currentIndex(), -1);
    close_dialog();
    EXPECT_STREQ(digio_options.AudioOutDevice, "vac out");

    // The operator picks another one.
    open();
    combo("AudioOutDevice")->setCurrentIndex(1);
    close_dialog();
    EXPECT_STREQ(digio_options.AudioOutDevice, "speaker");
    EXPECT_EQ(digio_options.AudioOutDeviceNum, 1);
}

TEST_F(DigioDialogTest, DeviceIndexBeyondTheListShowsNoChoice)
{
    // With no name stored, the number alone decides; 7 lies past the two inputs and -2 below the
    // outputs, and closing with nothing selected stores no name.
    digio_options.AudioInDeviceNum = 7;
    digio_options.AudioOutDeviceNum = -2;
    open();
    EXPECT_EQ(combo("AudioInDevice")->currentIndex(), -1);
    EXPECT_EQ(combo("AudioOutDevice")->currentIndex(), -1);
    close_dialog();
    EXPECT_STREQ(digio_options.AudioInDevice, "");
    EXPECT_STREQ(digio_options.AudioOutDevice, "");

    // No stored name: the shown item's name is taken when the dialog closes.
    digio_options.AudioInDeviceNum = 1;
    open();
    EXPECT_EQ(combo("AudioInDevice")->currentText(), "both");
    close_dialog();
    EXPECT_STREQ(digio_options.AudioInDevice, "both");
}

TEST_F(DigioDialogTest, DeviceNamesAreStoredByteForByteAndCutTo127Bytes)
{
    // The escape ends at "t", which is no hex digit. The lone byte 0xE4 would not survive a decode
    // to QString as UTF-8 and back, so the name must be stored from the raw bytes.
    const QByteArray latin1_name("Ger\xe4t 1");  // not UTF-8
    const QByteArray long_name(200, 'L');
    open({device(0, latin1_name, 2, 0), device(1, long_name, 0, 2)});
    // The single entry is already selected, and picking it again would signal nothing; clearing
    // the choice first makes the next line a real change.
    combo("AudioInDevice")->setCurrentIndex(-1);
    combo("AudioInDevice")->setCurrentIndex(0);
    combo("AudioOutDevice")->setCurrentIndex(-1);
    combo("AudioOutDevice")->setCurrentIndex(0);
    close_dialog();
    EXPECT_EQ(QByteArray(digio_options.AudioInDevice), latin1_name);
    // 200 bytes go into a 128-byte field: 127 are kept and the last is the terminator.
    EXPECT_EQ(QByteArray(digio_options.AudioOutDevice), long_name.left(127));
}

TEST_F(DigioDialogTest, NoSoundSystemListsNothingAndStoresEmptyNames)
{
    NoSoundHome home;
    EXPECT_TRUE(sound_devices().empty()) << "PortAudio is not initialised";
    // Built without a device list, the dialog uses what the sound system reports, here nothing.
    dialog = std::make_unique<DigioDialog>(nullptr);
    EXPECT_EQ(combo("AudioInDevice")->count(), 0);
    close_dialog();
    EXPECT_STREQ(digio_options.AudioInDevice, "");
    EXPECT_EQ(digio_options.AudioInDeviceCount, 0);
}

// PortAudio on ALSA file devices: the dialog lists what the audio classes
// will look the name up in, and the stored name finds the device again.
TEST_F(DigioDialogTest, PortAudioDevicesAreListedAndFoundAgainByTheStoredName)
{
    // Set up before PortAudio starts, so that its ALSA devices are there when PortAudio lists
    // them.
    AlsaTestHome home;
    ASSERT_TRUE(audio_system_acquire());
    dialog = std::make_unique<DigioDialog>(nullptr);
    const QStringList inputs = items("AudioInDevice");
    const QStringList outputs = items("AudioOutDevice");
    // Asserted, because a missing name would give position -1 below and the later checks would
    // fail for a misleading reason.
    ASSERT_TRUE(inputs.contains("vac_in")) << inputs.join(", ").toStdString();
    ASSERT_TRUE(outputs.contains("vac_out")) << outputs.join(", ").toStdString();
    combo("AudioInDevice")->setCurrentIndex(int(inputs.indexOf("vac_in")));
    combo("AudioOutDevice")->setCurrentIndex(int(outputs.indexOf("vac_out")));
    close_dialog();
    EXPECT_STREQ(digio_options.AudioInDevice, "vac_in");
    EXPECT_STREQ(digio_options.AudioOutDevice, "vac_out");
    // The flag selects the direction, true for input; a negative result means that no device has
    // the name.
    EXPECT_GE(audio_find_device(digio_options.AudioInDevice, true), 0);
    EXPECT_GE(audio_find_device(digio_options.AudioOutDevice, false), 0);
    // Pairs with the acquire above, and comes after the last lookup, which needs PortAudio
    // running.
    audio_system_release();
}

// Polls every 5 ms and delivers this thread's queued events between polls. The condition is
// evaluated once more at the end, so one met during the last sleep still counts; it must therefore
// be repeatable.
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

// The CAT server runs while the dialog is open: its Enabled box opens and
// closes the port before the dialog is closed, and Cancel leaves it so.
TEST_F(DigioDialogTest, EnabledBoxOpensTheRunningServersPortAtOnce)
{
    ScopedHome home;
    int master = -1, slave = -1;
    char slave_name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
    ::close(slave);  // the server opens it by name
    // The server looks for its port by this name in the settings folder, so the link leads it to
    // the pseudo-terminal.
    ASSERT_TRUE(QFile::link(slave_name, home.settingsFolder() + "COM3"));
    digio_set_serial_settings({false, 2, 7, 1, 0, 0, 0});  // COM3, 57600 8N1, off
    // Constructed before the worker starts, because the constructor installs the body that the
    // worker thread runs.
    DigioClass digio;
    digio_instance = &digio;
    auto worker = std::make_unique<Worker>(WORKER_DIGIO);
    digio_worker = worker.get();
    worker->start();

    open();
    // Expected to time out: the full 300 ms pass with the port still closed, so the later opening
    // is due to the click.
    EXPECT_FALSE(wait_for([&] { return digio.PortOpen(); }, 300));
    tick(*this, "PortEnable");
    EXPECT_TRUE(wait_for([&] { return digio.PortOpen(); }, 10000));
    dialog->reject();
    close_dialog();
    EXPECT_TRUE(digio_serial_settings().PortEnabled);
    EXPECT_TRUE(digio.PortOpen());

    // The box opens ticked from the stored setting, so this click disables the port.
    open();
    tick(*this, "PortEnable");
    EXPECT_TRUE(wait_for([&] { return !digio.PortOpen(); }, 10000));
    close_dialog();

    // The thread must have ended before the globals are cleared and digio, a local the thread
    // uses, goes out of scope.
    EXPECT_TRUE(worker->stop());
    EXPECT_TRUE(worker->wait_for_thread(10000));
    worker.reset();
    digio_worker = nullptr;
    digio_instance = nullptr;
    ::close(master);
}

}  // namespace
