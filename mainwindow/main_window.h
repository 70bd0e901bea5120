// The operator's front panel and the radio's controller.
#pragma once

#include "core/worker.h"
#include "mainwindow/audio_notes.h"
#include "mainwindow/cpu_load.h"
#include "mainwindow/lost_frames_note.h"
#include "mainwindow/port_notes.h"
#include "mainwindow/stream_stops_note.h"
#include "mainwindow/receive_controls.h"
#include "mainwindow/run_control.h"
#include "mainwindow/smeter_display.h"
#include "mainwindow/midi_surface.h"
#include "mainwindow/vfo.h"

#include <QMainWindow>
#include <QPixmap>
#include <QRect>
#include <QTimer>

#include <memory>
#include <vector>

struct BandPanel;
class DigioClass;
class DiversityClass;
class KeyerClass;
class MidiConsole;
class MidiDeviceClass;
class MidiMapper;
class QFrame;
class QLabel;
class QSlider;
class Ui_MainWindow;

// The diversity pane, created hidden with the window.
extern DiversityClass *diversity_pane;

// One half of a frequency digit: where the pointer marks it, and its marker.
struct DigitHitBox {
    QRect box;  // in the display's coordinates
    QFrame *marker = nullptr;
    QWidget *display = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Takes one message from the MIDI device and acts on it; queued on the
    // GUI thread once for every message the device signals.
    void MidiMessageHandler();

public slots:
    void LoadIcons();
    int BwValueMapper(double rx_bandwidth);

    void VfoAAgcChanged(int index);
    void VfoAAntennaChanged(int index);
    void VfoABwValueChanged(int val);
    void VfoAGainValueChanged(int val);
    void VfoBAlcChanged(int index);
    void VfoBAntennaChanged(int index);
    void VfoBBwValueChanged(int val);
    void VfoBGainValueChanged(int val);
    void RxVacGainValueChanged(int val);
    void TxVacGainValueChanged(int val);

    void ClrButtonPressed();
    void RitButtonPressed();
    void XitButtonPressed();
    void Rx2ButtonPressed();
    void DiversityButtonPressed();

    void MicGainValueChanged(int val);
    void MonGainValueChanged(int val);
    void VolGainValueChanged(int val);
    void SpectrumLevelChanged(int val);
    void WaterfallLevelChanged(int val);
    void SquelchButtonPressed();
    void SquelchValueChanged(int val);
    void CenterButtonPressed();
    void ZoomValueChanged(int val);
    void PanValueChanged(int val);

    void RunButtonPressed();
    void MainButtonPressed();
    void SubButtonPressed();
    void BandUpButtonPressed();
    void BandDownButtonPressed();
    void MoxButtonPressed();
    void TuneButtonPressed();
    void MonButtonPressed();
    void MuteButtonPressed();
    void PlayButtonPressed();
    void RecordButtonPressed();
    void RewindButtonPressed();
    void ForwardButtonPressed();
    void NR_ButtonPressed();
    void NR2_ButtonPressed();
    void ANF_ButtonPressed();
    void NB1_ButtonPressed();
    void NB2_ButtonPressed();
    void SNB_ButtonPressed();
    void BIN_ButtonPressed();
    void VAC_ButtonPressed();
    void SplitButtonPressed();
    void AB_ButtonPressed();
    void BA_ButtonPressed();
    void AEQB_ButtonPressed();
    void AvgButtonPressed();
    void PeakButtonPressed();
    void LSB_ButtonPressed();
    void USB_ButtonPressed();
    void DSB_ButtonPressed();
    void CWL_ButtonPressed();
    void CWH_ButtonPressed();
    void FM_ButtonPressed();
    void AM_ButtonPressed();
    void SAM_ButtonPressed();
    void DIGL_ButtonPressed();
    void DIGU_ButtonPressed();
    void WFM_ButtonPressed();
    void SPEC_ButtonPressed();

    void BandButtonPressed();
    void B1_ButtonPressed();
    void B2_ButtonPressed();
    void B3_ButtonPressed();
    void B4_ButtonPressed();
    void B5_ButtonPressed();
    void B6_ButtonPressed();
    void B7_ButtonPressed();
    void B8_ButtonPressed();
    void B9_ButtonPressed();
    void B10_ButtonPressed();
    void B11_ButtonPressed();
    void B12_ButtonPressed();
    void B13_ButtonPressed();
    void B14_ButtonPressed();
    void B15_ButtonPressed();
    void B16_ButtonPressed();
    void B17_ButtonPressed();
    void B18_ButtonPressed();
    void B19_ButtonPressed();
    void B20_ButtonPressed();
    void B21_ButtonPressed();
    void B22_ButtonPressed();
    void B23_ButtonPressed();
    void B24_ButtonPressed();
    void F1_ButtonPressed();
    void F2_ButtonPressed();
    void F3_ButtonPressed();
    void F4_ButtonPressed();
    void F5_ButtonPressed();
    void F6_ButtonPressed();
    void F7_ButtonPressed();
    void F8_ButtonPressed();
    void F9_ButtonPressed();
    void F10_ButtonPressed();
    void F11_ButtonPressed();
    void F12_ButtonPressed();
    void CwSpeedChanged(int val);
    void BankButtonPressed();
    void RepeatButtonPressed();

    void CW1_ButtonPressed();
    void CW2_ButtonPressed();
    void CW3_ButtonPressed();
    void CW4_ButtonPressed();
    void CW5_ButtonPressed();
    void CW6_ButtonPressed();
    void CW7_ButtonPressed();
    void CW8_ButtonPressed();
    void CW9_ButtonPressed();
    void CW10_ButtonPressed();
    void CW11_ButtonPressed();
    void CW12_ButtonPressed();
    void CW13_ButtonPressed();
    void CW14_ButtonPressed();
    void CW15_ButtonPressed();
    void CW16_ButtonPressed();
    void CwKeyboardButtonPressed();
    void CwKeyboardClosed();
    void CwDecoderButtonPressed();
    void CwDecoderClosed();

    void CenterFrequency(double freq);
    void DemodFrequency(double freq, bool resync);

    void Setup();
    void DigioConfig();
    void CatConfig();
    void NBConfig();
    void About();

    void DigioSetVfoAFrequency(double val);
    void DigioSetVfoBFrequency(double val);
    void DigioSetVfoAMode(int mode);
    void DigioSetVfoBMode(int mode);
    void DigioBandChange(int direction);
    void DigioSetTxRx(int mode);
    void DigioSetSplit(bool on);
    void DigioPortFailure(int com, const QString &reason);
    void DigioPortClosed();

    void DiversitySettingsChanged();

    // The status line, once a second.
    void StatusTick();
    // One display frame, each display interval while the radio runs.
    void DisplayTick();
    void SetBand(int channel, int band);
    void SetBandBank(int bank);
    void UpdateBandInfo(double rx_mhz, double tx_mhz);
    void SetBPF(int channel, double frequency_hz);
    void SetMode(int channel, int rx_mode, int tx_mode);
    void SetFilter(int channel, int filter);
    void ChangeFilterSelections(int channel, int mode);
    void VfoAFreqValueChanged(double val, bool resync);
    void VfoBFreqValueChanged(double val, bool resync);
    void InitFreqDigits();
    void VfoDigitChange(int wheel_direction);
    void UpdateDisplay();
    void UpdateVfoAAttributes();
    void UpdateSMeter();

    void SetTxRx(int mode);
    void SetKeyerBank(int bank);
    void UpdateAnalyzer(int block);
    void RitFreqValueChanged(double val);
    void ZoomButtonPressed();
    void PanButtonPressed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // The control set-up of the constructor, in its order: ranges and values
    // from the settings, then looks and icons, then the connections with the
    // band and CW memory captions. The CAT server object and the diversity
    // pane are connected only when given.
    void SetControlValues();
    void SetControlLooks();
    void ConnectControls(QObject *cat_server, QObject *diversity);

    class Hooks;
    friend class Hooks;
    void StartMidi();
    // Each display's marked digit stepped as often as given, one retune each.
    void step_marked_digits(int vfo_a_steps, int vfo_b_steps, int rit_steps);
    void SetVfoLink(int link);
    void StepBand(QWidget *button, int step);
    RadioCalls &calls();
    RunInputs run_inputs();
    void stop_workers_and_release();
    void send_freq_shift();
    // Highlights CW memory n (0..15) and, in the CW modes, sends it; -1
    // clears the highlight only.
    void SetKeyer(int n);
    void flush_keyer();
    // The RIT update every RIT control ends in.
    void rit_update(double value);
    // SPLT decides the transmit VFO: VFO A's frequency and mode with split
    // off, VFO B's with split on.
    bool split_on() const { return vfo_link == 3; }
    // The transmit VFO's frequency, moved by the XIT offset while XIT is on;
    // sent while running.
    double tx_frequency() const;
    void send_tx_frequency();
    // The transmit DSP mode after a switch of SPLT, while the device is open.
    void send_tx_mode();
    // The panadapter shows the transmit analyzer on the transmitter's
    // scale, or the receive analyzer on VFO A's.
    void show_tx_spectrum(bool on);
    // The RX and TX badges and VFO B's displays for where the transmitter
    // goes out, keyed or not (tx_vfo_looks).
    void show_transmit_vfo(bool keyed);
    // VFO A's scale with its demod line at `demod_hz`, unless the transmit
    // analyzer is shown.
    void show_rx_scale(double demod_hz);
    // The transmitter after a change of its VFO, of XIT or of SPLT: the
    // radio's transmit frequency and, while keyed, the transmit scale.
    void follow_transmitter();
    // The recording's last attempt (0: it started or was only armed) into
    // the audio note.
    void recording_note(int failure);
    // Puts REC out when the recording ended by itself (a full disk).
    void check_recording();
    void show_audio_notes();
    // Moves a CW window to where the operator left it (stored_x, stored_y;
    // negative: never) or to a free place beside the console, away from
    // `other`, the other CW window.
    void place_cw_window(QWidget *window, int stored_x, int stored_y, const QWidget *other);
    void GiveUpLostRadio();
    // Sizes and places the window, maximised or not, as the operator left it.
    void open_where_left();
    // The window's normal place and its maximised state into the settings.
    void remember_place();
    // Saves the settings; a failure is logged and told on the status line.
    void save_settings();
    // Puts `note` on the status line at once and keeps it there.
    void show_status_note(const QString &note);
    // Adds `note` to what the status line keeps telling, once.
    void add_status_note(const QString &note);
    // The receive or transmit antenna the radio refused on the status line
    // while the radio runs; an empty name clears it.
    void tell_antenna(bool transmit, const std::string &refused);
    void show_status_line();
    void start_when_closed();
    void start_if_closed();
    void start_now();
    // What a VFO's digit step that stopped at an edge of `radio`, the chosen
    // radio's range, says (nothing once the step was taken), told once.
    void tell_vfo_edge(char vfo, bool stopped, double hz, const FrequencyRange &radio);
    // Before a power-on: a VFO frequency the chosen radio cannot tune gives
    // way to the band's default, or to the first band the radio can tune
    // when it cannot tune this one; returns what the status line says of it.
    QString tune_within_radio();
    // VFO A, VFO B and the current band memory at the band's defaults.
    void tune_band_defaults();
    void send_pixel_power();
    void release_shared_objects();
    void receive_switch_pressed(const char *slot);
    void level_slider_changed(const char *slot, int value);
    class TxRxLooks;
    friend class TxRxLooks;
    class MidiControls;
    friend class MidiControls;
    template <typename Step>
    void with_txrx(Step step);
    // What the front panel holds that a band memory keeps.
    BandPanel front_panel() const;
    bool pass_through_band(int band, double hz);
    // A CAT set passed through a band without switching the panel to it.
    bool band_passed = false;
    void set_keypad_look(QWidget *on, std::initializer_list<QWidget *> all);

    RunState run_state;
    std::unique_ptr<Hooks> hooks;
    int selected_band_bank = 0;
    int selected_keyer_bank = 0;
    int mox_on = 0;
    // The radio transmits because a CAT client keyed it ("TX;"), not MOX,
    // Tune or the keyer: the client's port going away unkeys it.
    bool cat_keyed = false;
    bool tx_display_on = false;  // the panadapter shows the transmit analyzer
    int record_on = 0;
    double fm_deviation = 5000.0;
    DiversityValues diversity;
    VfoState vfo_a;
    VfoState vfo_b;
    double rit_offset = 0.0;
    ReceiveSwitches rx_switches;
    int monitor_on = 0;
    int vac_on = 0;
    AudioNotes audio_notes;
    QLabel *audio_note = nullptr;  // in the status bar, hidden while empty
    // The clock, temperature, load and notes, in as many lines as they take.
    QLabel *status_line = nullptr;
    // What the operator must know of the last power-on or of the radio (a
    // failed start, a lost radio); on the status line until the next press.
    QString status_note;
    QString antenna_notes[2];  // receive, transmit: an antenna the radio refused
    // Where the last power-on started instead of a frequency the radio cannot
    // tune, or the edge a VFO's digits stopped at; until the next power-on or
    // a digit step that is taken.
    QString frequency_note;
    PortNotes port_notes;      // the CAT server's and the rig control's ports that did not open
    QString midi_map_note;     // why the MIDI map was refused, until the next power-on
    LostFramesNote lost_frames;
    bool settings_saved_at_close = false;
    QString lost_frames_text;  // while the radio's stream loses frames
    StreamStopsNote stream_stops;
    QString stream_stops_text;  // while the radio's stream stops and is started again
    QString rig_control_text;   // rig-file, port and rig trouble while the mcHF runs
    CpuLoadMeter cpu_meter;
    double last_load = 0.0;  // the last measured processor load, in percent
    bool start_after_close = false;  // power-on waits for the last radio's close
    QMetaObject::Connection close_watch;
    int repeat_on = 0;
    int play_on = 0;
    int rewind_on = 0;
    int forward_on = 0;
    int rit_on = 0;
    int xit_on = 0;
    double xit_offset = 0.0;
    int vfo_a_digit = -1;
    int vfo_b_digit = -1;
    int rit_digit = -1;
    int vfo_a_half = 0;
    int vfo_b_half = 0;
    int rit_half = 0;
    int agc_mode = 0;
    int agc_slope = 35;
    double agc_top = 80.0;
    DigitHitBox vfo_a_digit_boxes[2 * kVfoDigits];
    DigitHitBox vfo_b_digit_boxes[2 * kVfoDigits];
    DigitHitBox rit_digit_boxes[2 * kRitDigits];
    QTimer status_timer;
    QTimer display_timer;  // runs while the workers do
    std::unique_ptr<KeyerClass> own_keyer;
    std::unique_ptr<DigioClass> own_digio;
    std::unique_ptr<DiversityClass> own_pane;
    MidiDeviceClass *midi_device = nullptr;
    MidiMapper *midi_mapper = nullptr;
    MidiConsole *midi_console = nullptr;
    MidiSurfaceState midi_surface;
    std::vector<MidiMerged> midi_taken;  // kept so that a take rarely allocates
    long midi_dropped_logged = 0;
    // The radio's workers; released once their threads have ended.
    WorkerHandle sdr_thread_worker;
    WorkerHandle digio_thread_worker;
    WorkerHandle decoder_thread_worker;
    std::unique_ptr<SMeterDisplay> smeters;

    int vfo_select = 0;
    int squelch_on = 0;
    double squelch_level = 0.0;
    int vfo_link = 0;
    int smeter_mode = 0;
    int zoom_on = 1;
    int pan_on = 1;
    QPixmap power_off_icon;
    QPixmap power_on_icon;
    QPixmap keyer_icon;
    QPixmap morse_icon;
    Ui_MainWindow *ui;
};
