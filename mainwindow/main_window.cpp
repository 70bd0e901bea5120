#include "mainwindow/main_window.h"

#include "control/digio.h"
#include "control/midi_console.h"
#include "control/midi_device.h"
#include "control/midi_mapper.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/worker.h"
#include "cw/decoder_thread.h"
#include "cw/keyer.h"
#include "dsp/dsprx.h"
#include "dsp/dsptx.h"
#include "mainwindow/about_dialog.h"
#include "mainwindow/diversity_pane.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/bandwidth_steps.h"
#include "mainwindow/form_fit.h"
#include "mainwindow/main_window_decoder.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/main_window_hooks.h"
#include "mainwindow/main_window_launchers.h"
#include "mainwindow/sdr_thread.h"
#include "mainwindow/status_label.h"
#include "radio/sdrio_ranges.h"
#include "radio/sdrio_rates.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

DiversityClass *diversity_pane = nullptr;

namespace {

constexpr char kSettingsFile[] = "orvex.ini";
constexpr int kStatusPeriodMs = 1000;
constexpr char kVersionBanner[] = "Orvex v1.56 August 3, 2025";

// The pixel row of the analyzer the panadapter shows; 0 when it has no new
// frame or its row would not fit.
int spectrum_pixels(bool show_rx, float *pixels, int capacity)
{
    const AnalyzerBlock &analyzer = show_rx ? rx_channels[0].analyzer : tx_channel.analyzer;
    if (analyzer.pixels <= 0 || analyzer.pixels > capacity)
        return 0;
    int ready = 0;
    if (show_rx)
        dsprx_get_pixels(sdr_settings.Rx[0].RxChannel, pixels, &ready);
    else
        dsptx_get_pixels(sdr_settings.Tx[0].TxChannel, pixels, &ready);
    return ready ? analyzer.pixels : 0;
}

void fill_antennas(QComboBox *box, const char (&list)[64], int &count)
{
    char names[kMaxAntennaNames][kNameEntrySize];
    count = split_names(list, sizeof list, names, kMaxAntennaNames);
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromLatin1(names[i]));
}

}  // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    run_state = RunState{};
    receiving = true;
    ui->setupUi(this);
    pack_form(*ui);
    scroll_form(this);
    hooks = std::make_unique<Hooks>(this);
    tune_on = 0;
    // The status line and the audio notes at the right edge share the bar,
    // two parts to one where both run long. The bar is as wide as the
    // window: it wraps long notes rather than ask the window for the width
    // of their single lines. Made before the settings load, so what the load
    // finds is told at once.
    statusBar()->setSizePolicy(QSizePolicy::Preferred, statusBar()->sizePolicy().verticalPolicy());
    status_line = new StatusLabel("StatusLine");
    statusBar()->addWidget(status_line, 2);
    audio_note = new StatusLabel("AudioNote");
    audio_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addPermanentWidget(audio_note, 1);

    QString settings_note;
    settings_load(kSettingsFile, sdr_settings, &settings_note, sdrio_settings_rates, sdrio_settings_frequency_range);
    open_where_left();
    RxSettings &rx1 = sdr_settings.Rx[0];
    TxSettings &tx1 = sdr_settings.Tx[0];
    vfo_recentre(vfo_a, rx1.RxFrequency, rx1.RxSampleRate);
    vfo_recentre(vfo_b, tx1.TxFrequency, tx1.TxSampleRate);
    menuBar()->setEnabled(true);
    menuBar()->setHidden(false);
    statusBar()->setEnabled(true);
    statusBar()->setHidden(false);
    // Told until the next power-on; the load has logged it.
    if (!settings_note.isEmpty())
        show_status_note(settings_note);
    // Told now, not first at the close, when the session's changes are lost.
    if (const QString folder_note = settings_folder_problem(); !folder_note.isEmpty()) {
        qWarning("%s", qUtf8Printable(folder_note));
        add_status_note(folder_note);
    }

    SetBandBank(band_bank_of(sdr_settings.BandSelect));
    SetKeyerBank(0);
    SetControlValues();
    squelch_on = sdr_settings.Squelch;
    squelch_level = sdr_settings.SquelchSetting / 100.0;
    vfo_link = sdr_settings.SplitVfo ? 3 : 0;

    cw_keying = false;
    // The window owns what it creates here; one handed in from outside
    // (a test's keyer) stays its owner's.
    if (!keyer_instance) {
        own_keyer = std::make_unique<KeyerClass>(tx1.TxAudioRate, sdr_settings.KeyerSpeed);
        keyer_instance = own_keyer.get();
    }
    if (!digio_instance) {
        own_digio = std::make_unique<DigioClass>();
        digio_instance = own_digio.get();
    }
    digio_instance->SetSplit(sdr_settings.SplitVfo);
    // The band memories' edges are loaded before the server runs and never
    // change after: its thread reads them as the window does.
    digio_instance->SetBandOf([](double hz) { return band_holding(sdr_settings, hz); });
    digio_instance->SetBandSelect(sdr_settings.BandSelect);
    if (!diversity_pane) {
        own_pane = std::make_unique<DiversityClass>(nullptr);
        diversity_pane = own_pane.get();
        // A pane left open must not keep the program running.
        diversity_pane->setAttribute(Qt::WA_QuitOnClose, false);
    }
    diversity_pane->hide();
    // The mixer starts with what the pane shows.
    diversity_pane->GetGain(&diversity.gain);
    diversity_pane->GetPhase(&diversity.phase_deg);
    diversity_pane->GetRxSelect(&diversity.ref);
    if (sdr_settings.MidiEnabled)
        StartMidi();

    fill_antennas(ui->VfoAAntenna, sdr_settings.RxAntennaNames, sdr_settings.RxAntennaCount);
    fill_antennas(ui->VfoBAntenna, sdr_settings.TxAntennaNames, sdr_settings.TxAntennaCount);
    setWindowTitle(QStringLiteral("%1 (%2)").arg(
        kVersionBanner, QString::fromUtf8(sdr_settings.DeviceName)));
    if (band_index_valid(sdr_settings.BandSelect)) {
        const BandSettings &band = sdr_settings.Band[sdr_settings.BandSelect];
        ui->VfoAAntenna->setCurrentIndex(band.RxAntenna);
        ui->VfoBAntenna->setCurrentIndex(band.TxAntenna);
    }
    ui->VfoAAntLabel->setText("ANT " + ui->VfoAAntenna->currentText());
    ui->VfoBAntLabel->setText("ANT " + ui->VfoBAntenna->currentText());

    LoadIcons();
    smeters = std::make_unique<SMeterDisplay>(ui->SMeter1, ui->SMeter2);
    smeters->LoadSMeter1(QStringLiteral(":/icons/smeter.png"));
    smeters->LoadSMeter2();
    UpdateSMeter();
    UpdateDisplay();
    SetControlLooks();

    settings_derive_block_sizes(sdr_settings);
    // The sound devices stay open for the window's life: a missing one is
    // told once, here, and stays in the note.
    audio_notes.no_speaker = dsprx_init(rx1.RxNumSamples, static_cast<int>(rx1.RxSampleRate), rx1.RxDspSamples,
               static_cast<int>(rx1.RxDspRate), rx1.RxAudioSamples,
               static_cast<int>(rx1.RxAudioRate), sdr_settings.FPS) != 0;
    if (tx1.TxEnabled) {
        audio_notes.no_microphone = dsptx_init(tx1.TxAudioSamples, static_cast<int>(tx1.TxAudioRate), tx1.TxDspSamples,
                   static_cast<int>(tx1.TxDspRate), tx1.TxNumSamples,
                   static_cast<int>(tx1.TxSampleRate), sdr_settings.FPS) != 0;
        dsptx_monitor_off(tx1.TxChannel);
    }
    show_audio_notes();

    const int band = band_index_valid(sdr_settings.BandSelect) ? sdr_settings.BandSelect : 0;
    SetBand(rx1.RxChannel, band);

    SpectrumPlot *spectrum = ui->Spectrum;
    spectrum->setSampleRate(rx1.RxSampleRate);
    spectrum->setNumPixels(rx1.RxNumSamples);
    spectrum->setPanZoom(ui->PanSlider->value() / 100.0, ui->ZoomSlider->value() / 100.0);
    spectrum->setFrequencies(vfo_a.centre_hz, vfo_a.demod_hz);
    spectrum->setInvertSpectrum(sdr_settings.InvertSpectrum);
    spectrum->setSpectrumRange(ui->SpectrumSlider->value());
    spectrum->setWaterfallLevel(ui->WaterfallSlider->value());
    spectrum->setPixelSource(spectrum_pixels);

    InitFreqDigits();
    ui->Spectrum->installEventFilter(this);
    ConnectControls(digio_instance, diversity_pane);
    sdr_thread_register();
    decoder_thread_register();
    connect(&status_timer, &QTimer::timeout, this, &MainWindow::StatusTick);
    status_timer.start(kStatusPeriodMs);
    connect(&display_timer, &QTimer::timeout, this, &MainWindow::DisplayTick);
    display_timer.setTimerType(Qt::PreciseTimer);
    display_timer.setInterval(sdr_settings.SpectrumInterval);
    UpdateDisplay();
}

// The settings are written first, so they hold the running radio's values
// (at the close already, when the window was closed).
MainWindow::~MainWindow()
{
    status_timer.stop();
    display_timer.stop();
    if (!settings_saved_at_close)
        save_settings();
    delete midi_device;
    midi_device = nullptr;
    // A start still opening the radio is undone once its open has ended.
    run_call_off(calls(), run_state);
    // A stop the SDR thread did not acknowledge leaves the device and the DSP
    // channels open: the thread may still be inside a call on them.
    if (run_state.running)
        RunButtonPressed();
    delete midi_mapper;
    midi_mapper = nullptr;
    delete midi_console;
    midi_console = nullptr;
    release_shared_objects();
    delete ui;
}

// The keyer and the CAT server object are used by the SDR and CAT threads:
// while a thread that did not stop may still run, they are left in place.
// The SDR thread reads the keyer through its global, so that stays too. A
// CAT server let go at the last stop is often still in its last wait on the
// line: it gets a bounded while to end, and keeps its own pointer to the
// object after that.
void MainWindow::release_shared_objects()
{
    if (run_state.running) {
        qWarning("The radio did not stop; the keyer and the CAT server stay allocated");
        [[maybe_unused]] KeyerClass *keyer = own_keyer.release();
        [[maybe_unused]] DigioClass *digio = own_digio.release();
    }
    if (own_keyer && keyer_instance == own_keyer.get())
        keyer_instance = nullptr;
    if (own_digio && digio_instance == own_digio.get())
        digio_instance = nullptr;
    if (own_pane && diversity_pane == own_pane.get())
        diversity_pane = nullptr;
    if (own_digio && !worker_wait_detached(kWorkerStopWaitMs)) {
        qWarning("The CAT server did not end; its server object stays allocated");
        [[maybe_unused]] DigioClass *digio = own_digio.release();
    }
    own_keyer.reset();
    own_digio.reset();
    own_pane.reset();
}

// The window only hides here; a MIDI console still shown must not keep the
// program alive, so it goes too, and the program quits with this window.
void MainWindow::closeEvent(QCloseEvent *event)
{
    decoder_window_close();
    if (diversity_pane)
        diversity_pane->hide();
    close_cw_keyboard();
    if (midi_console) {
        midi_console->hide();
        midi_console->deleteLater();
        midi_console = nullptr;
    }
    // Saved here, while the status line can still tell that it failed. No
    // box asks for a click: nothing may hold up the end (a session manager
    // or a service stop waits for it).
    settings_saved_at_close = true;
    save_settings();
    event->accept();
    QCoreApplication::quit();
}

// A failure is logged (on stderr) and told on the status line.
void MainWindow::save_settings()
{
    remember_place();
    QString problem;
    if (settings_save(kSettingsFile, sdr_settings, &problem) != 0)
        show_status_note(problem);
}

void MainWindow::StartMidi()
{
    midi_mapper = new MidiMapper(nullptr);
    midi_mapper->LoadMapFile(sdr_settings.MidiMapFile);
    midi_map_note = midi_mapper->rejection;
    show_status_line();
    qDebug("Author: %s", midi_mapper->author);
    qDebug("Device Name: %s", midi_mapper->name);
    midi_device = new MidiDeviceClass(nullptr);
    connect(midi_device, &MidiDeviceClass::midiMessageReceived, this,
            &MainWindow::MidiMessageHandler);
    midi_device->OpenMidiInPort(0);
    if (midi_device->InputOpen())
        qDebug("MidiIn device opened successfully");
    midi_device->OpenMidiOutPort(1);
    if (midi_device->OutputOpen())
        qDebug("MidiOut device opened successfully");
    if (sdr_settings.MidiConsole) {
        midi_console = new MidiConsole(nullptr);
        midi_console->show();
        connect(midi_console, &MidiConsole::MidiConsoleClosed, this, [this] {
            if (midi_console)
                midi_console->deleteLater();
            midi_console = nullptr;
        });
    }
    midi_send_startup_burst(*midi_device);
}

// The pictures are built into the program, so they show wherever it is
// started from.
void MainWindow::LoadIcons()
{
    power_off_icon.load(QStringLiteral(":/icons/power_button_off.png"));
    power_on_icon.load(QStringLiteral(":/icons/power_button_on.png"));
    keyer_icon.load(QStringLiteral(":/icons/keyer.png"));
    morse_icon.load(QStringLiteral(":/icons/morse.png"));
}

int MainWindow::BwValueMapper(double rx_bandwidth)
{
    return bandwidth_slider_position(rx_bandwidth);
}

void MainWindow::About()
{
    AboutDialog dialog(nullptr);
    dialog.exec();
}

RadioCalls &MainWindow::calls()
{
    return radio_calls();
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    spread_form(*ui);
    InitFreqDigits();

    int top = 0, bottom = 0, width = 0, height = 0;
    ui->Spectrum->GetSpectrumGeometry(&top, &bottom, &width, &height);
    if (width > 0 && height > 0)
        ui->SpectrumSlider->setGeometry(width - 20, top + 10, 20, bottom - 40);
    const int spectrum_bottom = bottom;
    ui->Spectrum->GetWaterfallGeometry(&top, &bottom, &width, &height);
    if (width > 0 && height > 0)
        ui->WaterfallSlider->setGeometry(width - 20, spectrum_bottom + top + 10, 20,
                                         bottom - top - 20);
    SetFilter(sdr_settings.Rx[0].RxChannel, sdr_settings.FilterSelect);
    UpdateDisplay();
    // The analyzers must deliver as many pixels as the new picture is wide.
    UpdateAnalyzer(0);
}

// The panadapter lays out its picture in its own resize, which comes after
// the window's: the sliders on the picture and the analyzers' width follow
// the picture once it has its new size.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Spectrum && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { resizeEvent(nullptr); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}
