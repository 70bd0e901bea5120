/*
 * Loads the digio_options record and the server's serial settings into the form's controls, and
 * writes changes back through the slots. The constructor fills each control before connecting it,
 * so filling does not run its slot. Audio choices go straight into the record; serial ones go
 * through a read, change and write of the whole settings struct. Two name lists run parallel to
 * the device combos, and the destructor uses them with the picked flags to turn a row into a
 * stored name.
 */
#include "control/digio_dialog.h"

#include "control/digio.h"
#include "control/digio_dialog_form.h"
#include "control/port_clash.h"
#include "core/settings.h"

#include <QDebug>

namespace {

// These three undo the index choices made in the constructor and must match the item order the
// form fills in. No selection (-1) gives 2 channels, 16 bits and 192000.
int channels_of(int index) { return index == 0 ? 1 : 2; }
int bits_of(int index) { return index == 1 ? 24 : index == 2 ? 32 : 16; }
int rate_of(int index) { return index == 0 ? 48000 : index == 1 ? 96000 : 192000; }

}  // namespace

DigioDialog::DigioDialog(QWidget *parent) : DigioDialog(parent, sound_devices()) {}

DigioDialog::DigioDialog(QWidget *parent, const std::vector<SoundDevice> &devices)
    : QDialog(parent), ui(new Ui::DigioDialog)
{
    DigioOptions &d = digio_options;
    ui->setupUi(this);

    ui->AudioInEnable->setChecked(d.AudioInEnabled != 0);
    ui->AudioOutEnable->setChecked(d.AudioOutEnabled != 0);
    // A stored value that has no item falls to the last branch: a rate of 44100 selects index 2,
    // and the destructor then stores 192000.
    ui->AudioNumChannels->setCurrentIndex(d.AudioNumChannels == 1 ? 0 : 1);
    ui->AudioBitsPerSample->setCurrentIndex(d.AudioBitsPerSample == 24 ? 1 : d.AudioBitsPerSample == 32 ? 2 : 0);
    ui->AudioSampleRate->setCurrentIndex(d.AudioSampleRate == 48000 ? 0 : d.AudioSampleRate == 96000 ? 1 : 2);
    connect(ui->AudioInEnable, SIGNAL(clicked()), this, SLOT(AudioInEnableChanged()));
    connect(ui->AudioOutEnable, SIGNAL(clicked()), this, SLOT(AudioOutEnableChanged()));
    connect(ui->AudioNumChannels, SIGNAL(currentIndexChanged(int)), this, SLOT(NumChannelsChanged(int)));
    connect(ui->AudioBitsPerSample, SIGNAL(currentIndexChanged(int)), this, SLOT(BitsPerSampleChanged(int)));
    connect(ui->AudioSampleRate, SIGNAL(currentIndexChanged(int)), this, SLOT(SampleRateChanged(int)));

    const SerialPortSettings serial = digio_serial_settings();
    serial_options_show(serial, ui->serial_combos());
    ui->PortEnable->setChecked(serial.PortEnabled);
    show_port_clash();
    connect(ui->PortEnable, SIGNAL(clicked()), this, SLOT(PortEnableChanged()));
    serial_options_connect(ui->serial_combos(), this);

    // The lists are filled before the device slots are connected: the first item added to an empty
    // combo makes it current and emits currentIndexChanged, which would overwrite the stored
    // number and count as a pick.
    list_devices(devices);
    // Both names are read as C strings below, so a full 128-byte field needs its terminator first.
    d.AudioInDevice[sizeof(d.AudioInDevice) - 1] = '\0';
    d.AudioOutDevice[sizeof(d.AudioOutDevice) - 1] = '\0';
    // A result of -1 leaves the combo with nothing selected.
    ui->AudioInDevice->setCurrentIndex(digio_device_shown(input_names, d.AudioInDevice, d.AudioInDeviceNum));
    ui->AudioOutDevice->setCurrentIndex(digio_device_shown(output_names, d.AudioOutDevice, d.AudioOutDeviceNum));
    connect(ui->AudioInDevice, SIGNAL(currentIndexChanged(int)), this, SLOT(AudioInDeviceChanged(int)));
    connect(ui->AudioOutDevice, SIGNAL(currentIndexChanged(int)), this, SLOT(AudioOutDeviceChanged(int)));
}

void DigioDialog::list_devices(const std::vector<SoundDevice> &devices)
{
    DigioOptions &d = digio_options;
    d.AudioInDeviceCount = 0;
    d.AudioOutDeviceCount = 0;
    for (const SoundDevice &device : devices) {
        // The list shows the name as text; the record keeps PortAudio's bytes.
        const QString shown = QString::fromUtf8(device.name);
        // A device with both directions goes into both lists, and one without inputs takes no
        // input row. So if device 0 only plays and device 1 only records, device 1 is input row 0.
        // Combo and name list must grow together to keep rows aligned.
        if (device.input_channels > 0) {
            ui->AudioInDevice->addItem(shown);
            input_names.push_back(device.name);
            ++d.AudioInDeviceCount;
            qDebug("Input Device (%d): name=%s api=%d inp_chan:%d def_rate:%6.2f ll:%g hl:%g",
                   device.index, device.name.constData(), device.host_api, device.input_channels,
                   device.default_rate, device.low_latency, device.high_latency);
        }
        if (device.output_channels > 0) {
            ui->AudioOutDevice->addItem(shown);
            output_names.push_back(device.name);
            ++d.AudioOutDeviceCount;
            qDebug("Output Device (%d): name=%s api=%d out_chan:%d def_rate:%6.2f ll:%g hl:%g",
                   device.index, device.name.constData(), device.host_api, device.output_channels,
                   device.default_rate, device.low_latency, device.high_latency);
        }
    }
}

DigioDialog::~DigioDialog()
{
    DigioOptions &d = digio_options;
    // Everything is read from the controls before ui is deleted. That frees only the struct of
    // pointers; the widgets are children of the dialog and go later, in the base destructor.
    digio_device_store(input_names, input_picked, d.AudioInDevice, d.AudioInDeviceNum);
    digio_device_store(output_names, output_picked, d.AudioOutDevice, d.AudioOutDeviceNum);
    d.AudioNumChannels = channels_of(ui->AudioNumChannels->currentIndex());
    d.AudioBitsPerSample = bits_of(ui->AudioBitsPerSample->currentIndex());
    d.AudioSampleRate = rate_of(ui->AudioSampleRate->currentIndex());
    delete ui;
}

void DigioDialog::AudioInEnableChanged() { digio_options.AudioInEnabled = ui->AudioInEnable->isChecked() ? 1 : 0; }
void DigioDialog::AudioOutEnableChanged() { digio_options.AudioOutEnabled = ui->AudioOutEnable->isChecked() ? 1 : 0; }

void DigioDialog::AudioInDeviceChanged(int index)
{
    // The number kept is the combo row. The flag makes the destructor store this row's name
    // instead of keeping the old one.
    digio_options.AudioInDeviceNum = index;
    input_picked = true;
}

void DigioDialog::AudioOutDeviceChanged(int index)
{
    digio_options.AudioOutDeviceNum = index;
    output_picked = true;
}

void DigioDialog::NumChannelsChanged(int index) { digio_options.AudioNumChannels = channels_of(index); }
void DigioDialog::BitsPerSampleChanged(int index) { digio_options.AudioBitsPerSample = bits_of(index); }
void DigioDialog::SampleRateChanged(int index) { digio_options.AudioSampleRate = rate_of(index); }
// The CAT server thread reads the port settings while the dialog is open, so
// they are stored through the server's own accessors, each field whole.
namespace {

// Changes one field, named by a member pointer, in a fresh copy of the settings, so what the other
// controls stored before is kept.
void store_serial(int SerialPortSettings::*field, int index)
{
    SerialPortSettings serial = digio_serial_settings();
    serial.*field = index;
    digio_set_serial_settings(serial);
}

}  // namespace

void DigioDialog::show_port_clash() { ui->PortClashNote->setText(port_clash_note(PortChooser::Digio)); }

void DigioDialog::PortEnableChanged()
{
    SerialPortSettings serial = digio_serial_settings();
    serial.PortEnabled = ui->PortEnable->isChecked();
    digio_set_serial_settings(serial);
    show_port_clash();
}

void DigioDialog::PortChanged(int index)
{
    store_serial(&SerialPortSettings::Port, index);
    // Asked for after the store, because the note's text is fetched without passing it the new
    // port.
    show_port_clash();
}

void DigioDialog::BaudRateChanged(int index) { store_serial(&SerialPortSettings::BaudRate, index); }
void DigioDialog::DataBitsChanged(int index) { store_serial(&SerialPortSettings::DataBits, index); }
void DigioDialog::StopBitsChanged(int index) { store_serial(&SerialPortSettings::StopBits, index); }
void DigioDialog::ParityChanged(int index) { store_serial(&SerialPortSettings::Parity, index); }
void DigioDialog::FlowControlChanged(int index) { store_serial(&SerialPortSettings::FlowControl, index); }
