// "Digital I/O Configuration": the CAT server's serial port and the virtual
// audio cable devices and format. Edits digio_options in place: each control
// stores as it changes; the device names (and the format once more) are
// stored when the dialog goes. Cancel keeps every change.
#pragma once

#include "control/digio_devices.h"

#include <QDialog>
#include <vector>

namespace Ui {
class DigioDialog;
}

class DigioDialog : public QDialog {
    Q_OBJECT
public:
    explicit DigioDialog(QWidget *parent = nullptr);
    // The same, listing the given devices instead of PortAudio's.
    DigioDialog(QWidget *parent, const std::vector<SoundDevice> &devices);
    ~DigioDialog() override;

private slots:
    void AudioInEnableChanged();
    void AudioOutEnableChanged();
    void AudioInDeviceChanged(int index);
    void AudioOutDeviceChanged(int index);
    void NumChannelsChanged(int index);
    void BitsPerSampleChanged(int index);
    void SampleRateChanged(int index);
    void PortEnableChanged();
    void PortChanged(int index);
    void BaudRateChanged(int index);
    void DataBitsChanged(int index);
    void StopBitsChanged(int index);
    void ParityChanged(int index);
    void FlowControlChanged(int index);

private:
    void list_devices(const std::vector<SoundDevice> &devices);
    // Whether the chosen port is one rig control uses (the choice stays).
    void show_port_clash();

    Ui::DigioDialog *ui;
    std::vector<QByteArray> input_names;
    std::vector<QByteArray> output_names;
    bool input_picked = false;
    bool output_picked = false;
};
