// The constructor's control set-up: ranges and values from the settings,
// the looks of every button, and the connections of every control.
#include "core/settings.h"
#include "core/settings_keys.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"

#include <QDebug>
#include <QIcon>

#include <algorithm>
#include <cstring>

namespace {

// A stored value outside the slider's range would show one value while the
// radio runs with another, so the setting takes the value the slider shows.
void set_slider_value(QSlider *slider, int &setting, const char *key)
{
    // Needs the slider's range set beforehand, since the limits are read from the slider itself.
    // With a range of 0..100 a setting of 130 gives 100, and one of -5 gives 0. Qt keeps a
    // slider's maximum at or above its minimum, which std::clamp requires.
    const int value = std::clamp(setting, slider->minimum(), slider->maximum());
    if (value != setting) {
        qDebug("%s %d is outside %d..%d, using %d", key, setting, slider->minimum(),
               slider->maximum(), value);
        // The setting is a reference, so the corrected value lands in the caller's settings and
        // whoever reads them later gets what the slider shows.
        setting = value;
    }
    // Qt emits valueChanged when this moves the slider, so once the controls are connected the
    // slider's slot would run too.
    slider->setValue(value);
}

// The slider of a setting spans what the setting's key takes, as the load
// checked it; the value shown is then the one loaded.
void set_setting_slider(QSlider *slider, const std::vector<SettingsKey> &keys, const char *group, const char *key,
                        int &setting)
{
    const SettingsKey *row = settings_key_row(keys, QLatin1String(group), QLatin1String(key));
    // The group and key must name a row that carries a Range check, because lo and hi are taken
    // from it next. Q_ASSERT tests this in debug builds only; it compiles to nothing where
    // QT_NO_DEBUG is defined.
    Q_ASSERT(row && row->check == KeyCheck::Range);
    // The range goes in before the value: set_slider_value clamps to the slider's limits, and
    // against the old ones it could alter a setting that is valid.
    slider->setRange(static_cast<int>(row->lo), static_cast<int>(row->hi));
    set_slider_value(slider, setting, key);
}

// Replaces the whole style sheet of each widget, so of two calls that name the same widget the
// later one wins. The pointers are used without a null test.
void set_look(const char *style_sheet, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets)
        widget->setStyleSheet(style_sheet);
}

// Texts of the fixed name fields: UTF-8, NUL-terminated within the field.
QString field_text(const char *field, size_t size)
{
    // strnlen stops at the field's end, so a name that fills the field without a NUL is still read
    // within bounds. In a field of 8 bytes "20m" gives 3, and a name of 8 bytes gives 8. The size
    // must be that of the array itself, not of a pointer to it.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// One row of the tables in ConnectControls; the receiver is left out because it is the main window
// for every row. The signal and slot are strings from SIGNAL() and SLOT(), matched at run time: a
// misspelt one still compiles, and connect() then logs a warning and makes no connection.
struct Connection {
    QObject *sender;
    const char *signal;
    const char *slot;
};

}  // namespace

// Fills the controls from the settings and takes the squelch state over into the window. It has to
// run before SetControlLooks, which colours SquelchButton by the squelch_on set here. As long as
// ConnectControls has not run, the values set here reach none of the slots it connects.
void MainWindow::SetControlValues()
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    TxSettings &tx1 = sdr_settings.Tx[0];
    // One table serves the whole function, so each slider below is bounded by the same key limits.
    const std::vector<SettingsKey> keys = settings_keys(sdr_settings);
    // The VFO gains come from the band memories.
    const SettingsKey *rx_gain = settings_key_row(keys, QStringLiteral("BAND1"), QStringLiteral("RxGain"));
    // BAND1 stands in for all bands here: its limits become the range of the gain sliders
    // whichever band is selected. Both rows must exist in the table, as they are read without a
    // null test.
    const SettingsKey *tx_gain = settings_key_row(keys, QStringLiteral("BAND1"), QStringLiteral("TxGain"));

    // The two VFO gain sliders get only a range in this function, no value. Qt moves a slider that
    // lies outside its new range to the nearest limit.
    ui->VfoAGainSlider->setRange(static_cast<int>(rx_gain->lo), static_cast<int>(rx_gain->hi));
    // The bandwidth slider runs over 0..100 and BwValueMapper turns the stored bandwidth into a
    // position on it. The range comes first because setValue cuts to the current range: with Qt's
    // default maximum of 99, a position of 100 would end up as 99.
    ui->VfoABwSlider->setRange(0, 100);
    ui->VfoABwSlider->setValue(BwValueMapper(rx1.RxBandwidth));
    ui->VfoAAgc->setCurrentIndex(rx1.RxAgcMode);
    // Read back from the combo box, so the index must be set first; an entry named Slow would give
    // "AGC Slow".
    ui->VfoAAgcLabel->setText("AGC " + ui->VfoAAgc->currentText());
    ui->VfoBGainSlider->setRange(static_cast<int>(tx_gain->lo), static_cast<int>(tx_gain->hi));
    ui->VfoBBwSlider->setRange(0, 100);
    ui->VfoBBwSlider->setValue(BwValueMapper(tx1.TxBandwidth));
    ui->VfoBAlc->setCurrentIndex(tx1.TxAlcMode);
    // Unlike the AGC label, this one gets no mode name here.
    ui->VfoBAlcLabel->setText("ALC ");

    set_setting_slider(ui->MicGainSlider, keys, "DEFAULT", "MicGain", sdr_settings.MicGain);
    set_setting_slider(ui->MonGainSlider, keys, "DEFAULT", "MonGain", sdr_settings.MonGain);
    set_setting_slider(ui->VolGainSlider, keys, "DEFAULT", "Volume", sdr_settings.Volume);

    // Qt uses the single step for the arrow keys and the page step for Page Up, Page Down and
    // clicks beside the handle.
    for (QSlider *vac : {ui->RxVacGainSlider, ui->TxVacGainSlider}) {
        vac->setSingleStep(1);
        vac->setPageStep(10);
    }
    // Receive pairs with AudioOutGain and transmit with AudioInGain. Both values live in
    // digio_options, not in sdr_settings, so a correction by the clamp is written there.
    set_setting_slider(ui->RxVacGainSlider, keys, "DIGIO", "AudioOutGain", digio_options.AudioOutGain);
    set_setting_slider(ui->TxVacGainSlider, keys, "DIGIO", "AudioInGain", digio_options.AudioInGain);

    set_setting_slider(ui->SpectrumSlider, keys, "DEFAULT", "SpectrumSlider", sdr_settings.SpectrumSlider);
    set_setting_slider(ui->WaterfallSlider, keys, "DEFAULT", "WaterfallSlider", sdr_settings.WaterfallSlider);

    set_setting_slider(ui->SquelchSlider, keys, "DEFAULT", "SquelchSetting", sdr_settings.SquelchSetting);
    // Taken from the slider, after any clamping, and scaled to a fraction: position 45 gives 0.45.
    // run_inputs hands this level and squelch_on to the radio's start.
    squelch_level = ui->SquelchSlider->value() / 100.0;
    squelch_on = sdr_settings.Squelch;

    // run_inputs divides both positions by 100, so one step of 10 changes the pan or zoom given to
    // the radio's start by 0.1.
    for (QSlider *view : {ui->PanSlider, ui->ZoomSlider}) {
        view->setSingleStep(10);
        view->setPageStep(10);
    }
    set_setting_slider(ui->PanSlider, keys, "DEFAULT", "PanSlider", sdr_settings.PanSlider);
    set_setting_slider(ui->ZoomSlider, keys, "DEFAULT", "ZoomSlider", sdr_settings.ZoomSlider);

    // The limits are settings themselves here, not a row of the key table, so KeyerSpeed can be in
    // order for the file and still lie outside them. With speeds of 10..40 a KeyerSpeed of 50 is
    // logged and becomes 40.
    ui->CwSpeedSlider->setRange(sdr_settings.DecoderMinSpeed, sdr_settings.DecoderMaxSpeed);
    set_slider_value(ui->CwSpeedSlider, sdr_settings.KeyerSpeed, "KeyerSpeed");
}

// Colours the buttons from the window's present state and puts on the icons. It reads squelch_on,
// so SetControlValues must have run; the other switches are taken as they stand.
void MainWindow::SetControlLooks()
{
    set_look(kLookFlatGray, {ui->menuBar, ui->statusBar});
    // The resting look. SubButton and VfoBToolButton are in this list and may turn blue further
    // down, so this call has to stay ahead of that one. The band, filter and mode buttons are in
    // none of the lists here.
    set_look(kLookGray,
             {ui->RunButton, ui->MonButton, ui->MoxButton, ui->MuteButton, ui->TuneButton,
              ui->PlayButton, ui->RecordButton, ui->RewindButton, ui->ForwardButton,
              ui->NR_Button, ui->NR2_Button, ui->ANF_Button, ui->NB1_Button, ui->NB2_Button,
              ui->SNB_Button, ui->BIN_Button, ui->VAC_Button, ui->AB_Button, ui->BA_Button,
              ui->AEQB_Button, ui->PeakButton, ui->CenterButton, ui->Rx2Button,
              ui->DiversityButton, ui->ClrButton, ui->RitButton, ui->XitButton, ui->SubButton,
              ui->VfoBToolButton, ui->BandUpButton, ui->BandDownButton, ui->BankButton,
              ui->RepeatButton, ui->CW1_Button, ui->CW2_Button, ui->CW3_Button, ui->CW4_Button,
              ui->CW5_Button, ui->CW6_Button, ui->CW7_Button, ui->CW8_Button, ui->CW9_Button,
              ui->CW10_Button, ui->CW11_Button, ui->CW12_Button, ui->CW13_Button,
              ui->CW14_Button, ui->CW15_Button, ui->CW16_Button});
    // Blue does not mark a switch that is on here: ConnectControls connects none of these widgets.
    set_look(kLookBlue,
             {ui->VolumeButton, ui->VfoABwButton, ui->VfoAGainButton, ui->VfoAAntennaButton,
              ui->VfoAAgcButton, ui->RxVacGainLabel, ui->TxVacGainLabel, ui->VfoBBwButton,
              ui->VfoBGainButton, ui->VfoBAntennaButton, ui->VfoBAlcButton, ui->MicGainButton,
              ui->MonGainButton});
    set_look(smeter_mode == 0 ? kLookBlue : kLookGray, {ui->AvgButton});
    // Exactly one pair lights up for a vfo_select of 0 or 1. With 1 this line turns the main pair
    // gray and the next one turns the sub pair blue over the gray set above.
    set_look(vfo_select == 0 ? kLookBlue : kLookGray, {ui->MainButton, ui->VfoAToolButton});
    if (vfo_select == 1)
        set_look(kLookBlue, {ui->SubButton, ui->VfoBToolButton});
    set_look(kLookFlatGreen, {ui->VfoAAntenna, ui->VfoAAgc, ui->VfoBAntenna, ui->VfoBAlc});

    // The link state and the button's colour both come from the stored SplitVfo, so they agree
    // from the start.
    vfo_link = sdr_settings.SplitVfo ? 3 : 0;
    set_look(sdr_settings.SplitVfo ? kLookBlue : kLookGray, {ui->SplitButton});
    set_look(zoom_on ? kLookBlue : kLookGray, {ui->ZoomButton});
    set_look(pan_on ? kLookBlue : kLookGray, {ui->PanButton});
    set_look(squelch_on ? kLookBlue : kLookGray, {ui->SquelchButton});
    // Starts the display on its receive side, with the same call that Hooks::returned_to_receive
    // makes after a transmission.
    show_transmit_vfo(false);

    const QSize run = ui->RunButton->size();
    ui->RunButton->setIcon(QIcon(power_off_icon));
    // Multiplied before dividing, as these are integers: a width of 48 gives 384 / 10 = 38,
    // whereas 8 / 10 on its own would be 0. Hooks::power_look uses the same proportion, so the
    // icon keeps its size when the power state changes.
    ui->RunButton->setIconSize(QSize(run.width() * 8 / 10, run.height() * 8 / 10));
    ui->CwKeyboardButton->setIcon(QIcon(keyer_icon));
    ui->CwKeyboardButton->setIconSize(ui->CwKeyboardButton->size());
    ui->CwDecoderButton->setIcon(QIcon(morse_icon));
    ui->CwDecoderButton->setIconSize(ui->CwDecoderButton->size());
}

// Joins the controls, and the CAT server and diversity pane when given, to the window's slots;
// either pointer may be null and its rows are then skipped. Call it once: connect() does not drop
// duplicates by default, so after a second call each slot would run twice per signal. Inside this
// function the parameter diversity hides the diversity settings that DiversitySettingsChanged
// fills.
void MainWindow::ConnectControls(QObject *cat_server, QObject *diversity)
{
    // Uses Qt's default connection type: a slot runs at once when the signal is emitted on the
    // window's own thread, and is queued when it comes from another.
    auto connect_all = [this](std::initializer_list<Connection> connections) {
        for (const Connection &c : connections)
            connect(c.sender, c.signal, this, c.slot);
    };

    // Buttons act on pressed(), when the mouse goes down, not on its release. valueChanged also
    // fires when code moves a slider, and the MIDI volume control relies on that: it only calls
    // setValue on VolGainSlider, and VolGainValueChanged does the rest.
    connect_all({
        {ui->VfoAAgc, SIGNAL(currentIndexChanged(int)), SLOT(VfoAAgcChanged(int))},
        {ui->VfoAAntenna, SIGNAL(currentIndexChanged(int)), SLOT(VfoAAntennaChanged(int))},
        {ui->VfoABwSlider, SIGNAL(valueChanged(int)), SLOT(VfoABwValueChanged(int))},
        {ui->VfoAGainSlider, SIGNAL(valueChanged(int)), SLOT(VfoAGainValueChanged(int))},
        {ui->VfoBAlc, SIGNAL(currentIndexChanged(int)), SLOT(VfoBAlcChanged(int))},
        {ui->VfoBAntenna, SIGNAL(currentIndexChanged(int)), SLOT(VfoBAntennaChanged(int))},
        {ui->VfoBBwSlider, SIGNAL(valueChanged(int)), SLOT(VfoBBwValueChanged(int))},
        {ui->VfoBGainSlider, SIGNAL(valueChanged(int)), SLOT(VfoBGainValueChanged(int))},
        {ui->RxVacGainSlider, SIGNAL(valueChanged(int)), SLOT(RxVacGainValueChanged(int))},
        {ui->TxVacGainSlider, SIGNAL(valueChanged(int)), SLOT(TxVacGainValueChanged(int))},

        {ui->ClrButton, SIGNAL(pressed()), SLOT(ClrButtonPressed())},
        {ui->RitButton, SIGNAL(pressed()), SLOT(RitButtonPressed())},
        {ui->XitButton, SIGNAL(pressed()), SLOT(XitButtonPressed())},
        {ui->Rx2Button, SIGNAL(pressed()), SLOT(Rx2ButtonPressed())},
        {ui->DiversityButton, SIGNAL(pressed()), SLOT(DiversityButtonPressed())},

        {ui->MicGainSlider, SIGNAL(valueChanged(int)), SLOT(MicGainValueChanged(int))},
        {ui->MonGainSlider, SIGNAL(valueChanged(int)), SLOT(MonGainValueChanged(int))},
        {ui->VolGainSlider, SIGNAL(valueChanged(int)), SLOT(VolGainValueChanged(int))},
        {ui->SpectrumSlider, SIGNAL(valueChanged(int)), SLOT(SpectrumLevelChanged(int))},
        {ui->WaterfallSlider, SIGNAL(valueChanged(int)), SLOT(WaterfallLevelChanged(int))},
        {ui->SquelchButton, SIGNAL(pressed()), SLOT(SquelchButtonPressed())},
        {ui->SquelchSlider, SIGNAL(valueChanged(int)), SLOT(SquelchValueChanged(int))},
        {ui->CenterButton, SIGNAL(pressed()), SLOT(CenterButtonPressed())},
        {ui->ZoomSlider, SIGNAL(valueChanged(int)), SLOT(ZoomValueChanged(int))},
        {ui->PanSlider, SIGNAL(valueChanged(int)), SLOT(PanValueChanged(int))},

        {ui->RunButton, SIGNAL(pressed()), SLOT(RunButtonPressed())},
        {ui->MainButton, SIGNAL(pressed()), SLOT(MainButtonPressed())},
        {ui->SubButton, SIGNAL(pressed()), SLOT(SubButtonPressed())},
        {ui->BandUpButton, SIGNAL(pressed()), SLOT(BandUpButtonPressed())},
        {ui->BandDownButton, SIGNAL(pressed()), SLOT(BandDownButtonPressed())},
        {ui->MoxButton, SIGNAL(pressed()), SLOT(MoxButtonPressed())},
        {ui->TuneButton, SIGNAL(pressed()), SLOT(TuneButtonPressed())},
        {ui->MonButton, SIGNAL(pressed()), SLOT(MonButtonPressed())},
        {ui->MuteButton, SIGNAL(pressed()), SLOT(MuteButtonPressed())},
        {ui->PlayButton, SIGNAL(pressed()), SLOT(PlayButtonPressed())},
        {ui->RecordButton, SIGNAL(pressed()), SLOT(RecordButtonPressed())},
        {ui->RewindButton, SIGNAL(pressed()), SLOT(RewindButtonPressed())},
        {ui->ForwardButton, SIGNAL(pressed()), SLOT(ForwardButtonPressed())},
        {ui->NR_Button, SIGNAL(pressed()), SLOT(NR_ButtonPressed())},
        {ui->NR2_Button, SIGNAL(pressed()), SLOT(NR2_ButtonPressed())},
        {ui->ANF_Button, SIGNAL(pressed()), SLOT(ANF_ButtonPressed())},
        {ui->NB1_Button, SIGNAL(pressed()), SLOT(NB1_ButtonPressed())},
        {ui->NB2_Button, SIGNAL(pressed()), SLOT(NB2_ButtonPressed())},
        {ui->SNB_Button, SIGNAL(pressed()), SLOT(SNB_ButtonPressed())},
        {ui->BIN_Button, SIGNAL(pressed()), SLOT(BIN_ButtonPressed())},
        {ui->VAC_Button, SIGNAL(pressed()), SLOT(VAC_ButtonPressed())},
        {ui->SplitButton, SIGNAL(pressed()), SLOT(SplitButtonPressed())},
        {ui->AB_Button, SIGNAL(pressed()), SLOT(AB_ButtonPressed())},
        {ui->BA_Button, SIGNAL(pressed()), SLOT(BA_ButtonPressed())},
        {ui->AEQB_Button, SIGNAL(pressed()), SLOT(AEQB_ButtonPressed())},
        {ui->AvgButton, SIGNAL(pressed()), SLOT(AvgButtonPressed())},
        {ui->PeakButton, SIGNAL(pressed()), SLOT(PeakButtonPressed())},
        {ui->LSB_Button, SIGNAL(pressed()), SLOT(LSB_ButtonPressed())},
        {ui->USB_Button, SIGNAL(pressed()), SLOT(USB_ButtonPressed())},
        {ui->DSB_Button, SIGNAL(pressed()), SLOT(DSB_ButtonPressed())},
        {ui->CWL_Button, SIGNAL(pressed()), SLOT(CWL_ButtonPressed())},
        {ui->CWH_Button, SIGNAL(pressed()), SLOT(CWH_ButtonPressed())},
        {ui->FM_Button, SIGNAL(pressed()), SLOT(FM_ButtonPressed())},
        {ui->AM_Button, SIGNAL(pressed()), SLOT(AM_ButtonPressed())},
        {ui->SAM_Button, SIGNAL(pressed()), SLOT(SAM_ButtonPressed())},
        {ui->DIGL_Button, SIGNAL(pressed()), SLOT(DIGL_ButtonPressed())},
        {ui->DIGU_Button, SIGNAL(pressed()), SLOT(DIGU_ButtonPressed())},
        {ui->WFM_Button, SIGNAL(pressed()), SLOT(WFM_ButtonPressed())},
        {ui->SPEC_Button, SIGNAL(pressed()), SLOT(SPEC_ButtonPressed())},
    });

    // Buttons are found by object name, counted from one: band 0 is labelled on "B1_Button". The
    // result of findChild is used untested, so BandButtonFrame must hold a button for each index
    // below kNumBands.
    for (int band = 0; band < kNumBands; ++band)
        ui->BandButtonFrame->findChild<QPushButton *>(QString("B%1_Button").arg(band + 1))
            ->setText(field_text(sdr_settings.Band[band].Name, sizeof sdr_settings.Band[band].Name));

    // Each band and filter button has a slot of its own, as pressed() carries no number. A further
    // band therefore needs a button, a row here and a slot, besides a larger kNumBands.
    connect_all({
        {ui->BandButton, SIGNAL(pressed()), SLOT(BandButtonPressed())},
        {ui->B1_Button, SIGNAL(pressed()), SLOT(B1_ButtonPressed())},
        {ui->B2_Button, SIGNAL(pressed()), SLOT(B2_ButtonPressed())},
        {ui->B3_Button, SIGNAL(pressed()), SLOT(B3_ButtonPressed())},
        {ui->B4_Button, SIGNAL(pressed()), SLOT(B4_ButtonPressed())},
        {ui->B5_Button, SIGNAL(pressed()), SLOT(B5_ButtonPressed())},
        {ui->B6_Button, SIGNAL(pressed()), SLOT(B6_ButtonPressed())},
        {ui->B7_Button, SIGNAL(pressed()), SLOT(B7_ButtonPressed())},
        {ui->B8_Button, SIGNAL(pressed()), SLOT(B8_ButtonPressed())},
        {ui->B9_Button, SIGNAL(pressed()), SLOT(B9_ButtonPressed())},
        {ui->B10_Button, SIGNAL(pressed()), SLOT(B10_ButtonPressed())},
        {ui->B11_Button, SIGNAL(pressed()), SLOT(B11_ButtonPressed())},
        {ui->B12_Button, SIGNAL(pressed()), SLOT(B12_ButtonPressed())},
        {ui->B13_Button, SIGNAL(pressed()), SLOT(B13_ButtonPressed())},
        {ui->B14_Button, SIGNAL(pressed()), SLOT(B14_ButtonPressed())},
        {ui->B15_Button, SIGNAL(pressed()), SLOT(B15_ButtonPressed())},
        {ui->B16_Button, SIGNAL(pressed()), SLOT(B16_ButtonPressed())},
        {ui->B17_Button, SIGNAL(pressed()), SLOT(B17_ButtonPressed())},
        {ui->B18_Button, SIGNAL(pressed()), SLOT(B18_ButtonPressed())},
        {ui->B19_Button, SIGNAL(pressed()), SLOT(B19_ButtonPressed())},
        {ui->B20_Button, SIGNAL(pressed()), SLOT(B20_ButtonPressed())},
        {ui->B21_Button, SIGNAL(pressed()), SLOT(B21_ButtonPressed())},
        {ui->B22_Button, SIGNAL(pressed()), SLOT(B22_ButtonPressed())},
        {ui->B23_Button, SIGNAL(pressed()), SLOT(B23_ButtonPressed())},
        {ui->B24_Button, SIGNAL(pressed()), SLOT(B24_ButtonPressed())},
        {ui->F1_Button, SIGNAL(pressed()), SLOT(F1_ButtonPressed())},
        {ui->F2_Button, SIGNAL(pressed()), SLOT(F2_ButtonPressed())},
        {ui->F3_Button, SIGNAL(pressed()), SLOT(F3_ButtonPressed())},
        {ui->F4_Button, SIGNAL(pressed()), SLOT(F4_ButtonPressed())},
        {ui->F5_Button, SIGNAL(pressed()), SLOT(F5_ButtonPressed())},
        {ui->F6_Button, SIGNAL(pressed()), SLOT(F6_ButtonPressed())},
        {ui->F7_Button, SIGNAL(pressed()), SLOT(F7_ButtonPressed())},
        {ui->F8_Button, SIGNAL(pressed()), SLOT(F8_ButtonPressed())},
        {ui->F9_Button, SIGNAL(pressed()), SLOT(F9_ButtonPressed())},
        {ui->F10_Button, SIGNAL(pressed()), SLOT(F10_ButtonPressed())},
        {ui->F11_Button, SIGNAL(pressed()), SLOT(F11_ButtonPressed())},
        {ui->F12_Button, SIGNAL(pressed()), SLOT(F12_ButtonPressed())},
        {ui->CwSpeedSlider, SIGNAL(valueChanged(int)), SLOT(CwSpeedChanged(int))},
        {ui->BankButton, SIGNAL(pressed()), SLOT(BankButtonPressed())},
        {ui->RepeatButton, SIGNAL(pressed()), SLOT(RepeatButtonPressed())},
    });

    // Same scheme as the band names: memory 0 is labelled on "CW1_Button", and KeyerFrame must
    // hold a button for each index below kNumCwMessages.
    for (int memory = 0; memory < kNumCwMessages; ++memory)
        ui->KeyerFrame->findChild<QPushButton *>(QString("CW%1_Button").arg(memory + 1))
            ->setText(field_text(cw_messages[memory].Name, sizeof cw_messages[memory].Name));

    // The panadapter's signals carry the frequency with them. The menu actions end the table;
    // DigioConfig and CatConfig stay in their slot until the dialog is closed.
    connect_all({
        {ui->CW1_Button, SIGNAL(pressed()), SLOT(CW1_ButtonPressed())},
        {ui->CW2_Button, SIGNAL(pressed()), SLOT(CW2_ButtonPressed())},
        {ui->CW3_Button, SIGNAL(pressed()), SLOT(CW3_ButtonPressed())},
        {ui->CW4_Button, SIGNAL(pressed()), SLOT(CW4_ButtonPressed())},
        {ui->CW5_Button, SIGNAL(pressed()), SLOT(CW5_ButtonPressed())},
        {ui->CW6_Button, SIGNAL(pressed()), SLOT(CW6_ButtonPressed())},
        {ui->CW7_Button, SIGNAL(pressed()), SLOT(CW7_ButtonPressed())},
        {ui->CW8_Button, SIGNAL(pressed()), SLOT(CW8_ButtonPressed())},
        {ui->CW9_Button, SIGNAL(pressed()), SLOT(CW9_ButtonPressed())},
        {ui->CW10_Button, SIGNAL(pressed()), SLOT(CW10_ButtonPressed())},
        {ui->CW11_Button, SIGNAL(pressed()), SLOT(CW11_ButtonPressed())},
        {ui->CW12_Button, SIGNAL(pressed()), SLOT(CW12_ButtonPressed())},
        {ui->CW13_Button, SIGNAL(pressed()), SLOT(CW13_ButtonPressed())},
        {ui->CW14_Button, SIGNAL(pressed()), SLOT(CW14_ButtonPressed())},
        {ui->CW15_Button, SIGNAL(pressed()), SLOT(CW15_ButtonPressed())},
        {ui->CW16_Button, SIGNAL(pressed()), SLOT(CW16_ButtonPressed())},
        {ui->CwKeyboardButton, SIGNAL(pressed()), SLOT(CwKeyboardButtonPressed())},
        {ui->CwDecoderButton, SIGNAL(pressed()), SLOT(CwDecoderButtonPressed())},

        {ui->Spectrum, SIGNAL(CenterFrequencyChanged(double)), SLOT(CenterFrequency(double))},
        {ui->Spectrum, SIGNAL(DemodFrequencyChanged(double,bool)),
         SLOT(DemodFrequency(double,bool))},

        {ui->actionSetup, SIGNAL(triggered()), SLOT(Setup())},
        {ui->actionDigio, SIGNAL(triggered()), SLOT(DigioConfig())},
        {ui->actionCat, SIGNAL(triggered()), SLOT(CatConfig())},
        {ui->actionNB, SIGNAL(triggered()), SLOT(NBConfig())},
        {ui->actionAbout, SIGNAL(triggered()), SLOT(About())},
    });

    // The CAT server's signals come from its own thread and arrive queued.
    if (cat_server)
        connect_all({
            {cat_server, SIGNAL(VfoAFrequencyChanged(double)), SLOT(DigioSetVfoAFrequency(double))},
            {cat_server, SIGNAL(VfoBFrequencyChanged(double)), SLOT(DigioSetVfoBFrequency(double))},
            {cat_server, SIGNAL(VfoAModeChanged(int)), SLOT(DigioSetVfoAMode(int))},
            {cat_server, SIGNAL(VfoBModeChanged(int)), SLOT(DigioSetVfoBMode(int))},
            {cat_server, SIGNAL(BandChange(int)), SLOT(DigioBandChange(int))},
            {cat_server, SIGNAL(SetTxRx(int)), SLOT(DigioSetTxRx(int))},
            {cat_server, SIGNAL(SplitChanged(bool)), SLOT(DigioSetSplit(bool))},
            {cat_server, SIGNAL(PortFailureChanged(int,QString)), SLOT(DigioPortFailure(int,QString))},
            {cat_server, SIGNAL(PortClosed()), SLOT(DigioPortClosed())},
        });
    // SettingsChanged carries no values: the slot reads gain, phase and receiver choice back from
    // the pane before passing them on.
    if (diversity)
        connect_all({{diversity, SIGNAL(SettingsChanged()), SLOT(DiversitySettingsChanged())}});
}
