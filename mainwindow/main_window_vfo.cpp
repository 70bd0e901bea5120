// The two VFOs, digit tuning, the link buttons and the top panel's controls.
#include "control/digio.h"
#include "core/settings.h"
#include "mainwindow/band_switch.h"
#include "mainwindow/bandwidth_steps.h"
#include "mainwindow/button_looks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "mainwindow/tuning_limits.h"
#include "mainwindow/vfo.h"
#include "radio/sdrio_ranges.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cstring>

namespace {

// Ties one LCD display to its marker frames, indexed by digit. The arrays have room for a VFO; the
// RIT entry fills only its first places and the rest stay null, so loops must stop at digits, not
// at kVfoDigits.
struct DigitFrames {
    QLCDNumber *display;
    QFrame *up[kVfoDigits];
    QFrame *down[kVfoDigits];
    int digits;
};

// Taking the field as a reference to char[64] keeps its size in the type: sizeof gives 64 here,
// where a plain pointer would give the pointer's size.
void copy_latin1(char (&field)[64], const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    // strncpy copies at most 63 characters and writes no terminator when the text fills them, so
    // the last byte is set by hand. Longer names are cut.
    std::strncpy(field, bytes.constData(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// Tests the pointer against every box of one display: shows the marker of
// the box it is in and hides the others; the last matching box wins.
void track(DigitHitBox *boxes, int digits, QPoint p, int &digit, int &half)
{
    // Starts from "no digit", so leaving a display disarms it. The half keeps its old value and
    // means something only while digit is not -1.
    digit = -1;
    // Until InitFreqDigits has filled the table there is no display to map to, and the digit stays
    // -1.
    if (!boxes[0].display)
        return;
    // The pointer comes in window coordinates while the boxes are in the display's own, so it is
    // converted once before the tests.
    p = boxes[0].display->mapFrom(boxes[0].display->window(), p);
    for (int d = 0; d < digits; ++d)
        for (int h = 0; h < 2; ++h) {
            // Each digit owns two neighbouring entries, upper half first: digit 3 has boxes 6 and
            // 7. InitFreqDigits fills the table in the same order.
            DigitHitBox &b = boxes[2 * d + h];
            const bool inside = p.x() >= b.box.left() && p.x() <= b.box.right() &&
                                p.y() >= b.box.top() && p.y() <= b.box.bottom();
            if (b.marker)
                b.marker->setVisible(inside);
            if (inside) {
                digit = d;
                half = h;
            }
        }
}

}  // namespace

// Sends the receiver one shift made of VFO A's distance from the device centre and the RIT offset.
// Call it after either has changed.
void MainWindow::send_freq_shift()
{
    const double shift = vfo_a.offset_hz + rit_offset;
    // The two parts are tested separately, not their sum: an offset of 500 with a RIT of -500
    // keeps the shift enabled at 0.
    const int enable = vfo_a.offset_hz != 0.0 || rit_offset != 0.0 ? 1 : 0;
    calls().dsprx_set_freq_shift(sdr_settings.Rx[0].RxChannel, enable, enable ? shift : 0.0);
}

// Tunes VFO A and passes the result on to the device, settings, band memory, scale, transmitter,
// CAT and display. vfo_a_tune must run first, because the later steps read the centre, offset and
// demod frequency it leaves in vfo_a. When it returns true the RIT offset is cleared too, before
// send_freq_shift adds it in.
void MainWindow::VfoAFreqValueChanged(double val, bool resync)
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    if (vfo_a_tune(vfo_a, val, resync, rx1.RxSampleRate)) {
        rit_offset = 0.0;
        if (run_state.running)
            calls().sdrio_set_rx_frequency(rx1.RxChannel, vfo_a.centre_hz);
    }
    // The next power-on tunes the device from here.
    rx1.RxFrequency = vfo_a.centre_hz;
    if (band_index_valid(sdr_settings.BandSelect))
        band_store_rx(sdr_settings.Band[sdr_settings.BandSelect], val);
    if (run_state.device_open)
        send_freq_shift();
    show_rx_scale(vfo_a.demod_hz);
    // Without split the transmitter goes with VFO A; with split, VfoBFreqValueChanged moves it
    // instead.
    if (!split_on())
        follow_transmitter();
    if (digio_instance)
        digio_instance->SetVfoAFrequency(vfo_a.demod_hz);
    UpdateDisplay();
    // Link 2 makes B follow A, link 1 makes A follow B. vfo_link holds one value at a time, so the
    // two handlers cannot call each other in a circle.
    if (vfo_link == 2)
        VfoBFreqValueChanged(val, resync);
}

// Tunes VFO B, which is recentred on the rounded value at every change. resync plays no part in
// that; it is only handed on to VFO A under link 1.
void MainWindow::VfoBFreqValueChanged(double val, bool resync)
{
    TxSettings &tx1 = sdr_settings.Tx[0];
    vfo_recentre(vfo_b, vfo_round(val), tx1.TxSampleRate);
    if (band_index_valid(sdr_settings.BandSelect))
        band_store_tx(sdr_settings.Band[sdr_settings.BandSelect], val);
    tx1.TxFrequency = vfo_b.centre_hz;
    if (split_on())
        follow_transmitter();
    if (digio_instance)
        digio_instance->SetVfoBFrequency(vfo_b.demod_hz);
    UpdateDisplay();
    if (vfo_link == 1)
        VfoAFreqValueChanged(val, resync);
}

void MainWindow::InitFreqDigits()
{
    // Without mouse tracking Qt reports moves only while a button is held, and the digit markers
    // would not follow a hovering pointer.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->VfoComboFrame, ui->VfoAFrame, ui->VfoAFrequency, ui->VfoBFrame,
             ui->VfoBFrequency, ui->RitFrame, ui->RitFrequency})
        w->setAttribute(Qt::WA_MouseTracking);
    for (QLCDNumber *lcd : {ui->VfoAFrequency, ui->VfoBFrequency, ui->RitFrequency})
        lcd->setFocusPolicy(Qt::StrongFocus);

    const DigitFrames displays[] = {
        {ui->VfoAFrequency,
         {ui->VfoAUpDigit0, ui->VfoAUpDigit1, ui->VfoAUpDigit2, ui->VfoAUpDigit3, ui->VfoAUpDigit4,
          ui->VfoAUpDigit5, ui->VfoAUpDigit6, ui->VfoAUpDigit7, ui->VfoAUpDigit8},
         {ui->VfoADownDigit0, ui->VfoADownDigit1, ui->VfoADownDigit2, ui->VfoADownDigit3,
          ui->VfoADownDigit4, ui->VfoADownDigit5, ui->VfoADownDigit6, ui->VfoADownDigit7,
          ui->VfoADownDigit8},
         kVfoDigits},
        {ui->VfoBFrequency,
         {ui->VfoBUpDigit0, ui->VfoBUpDigit1, ui->VfoBUpDigit2, ui->VfoBUpDigit3, ui->VfoBUpDigit4,
          ui->VfoBUpDigit5, ui->VfoBUpDigit6, ui->VfoBUpDigit7, ui->VfoBUpDigit8},
         {ui->VfoBDownDigit0, ui->VfoBDownDigit1, ui->VfoBDownDigit2, ui->VfoBDownDigit3,
          ui->VfoBDownDigit4, ui->VfoBDownDigit5, ui->VfoBDownDigit6, ui->VfoBDownDigit7,
          ui->VfoBDownDigit8},
         kVfoDigits},
        {ui->RitFrequency,
         {ui->RitUpDigit0, ui->RitUpDigit1, ui->RitUpDigit2, ui->RitUpDigit3},
         {ui->RitDownDigit0, ui->RitDownDigit1, ui->RitDownDigit2, ui->RitDownDigit3},
         kRitDigits},
    };
    // The tables, the cell functions and displays are walked with one index, so all three must
    // keep the order VFO A, VFO B, RIT.
    DigitHitBox *tables[] = {vfo_a_digit_boxes, vfo_b_digit_boxes, rit_digit_boxes};
    int (*const cell_of[])(int) = {vfo_digit_cell, vfo_digit_cell, rit_digit_cell};
    for (int i = 0; i < 3; ++i) {
        const DigitFrames &f = displays[i];
        // Boxes in the display's own coordinates, over the cell that shows
        // each digit, so they hold wherever the layout puts the display; each
        // marker is moved over its digit too.
        const QRect content = f.display->contentsRect();
        const QPoint origin = content.topLeft();
        // The upper box includes the middle row and the lower one starts a row below: a height of
        // 41 gives rows 0 to 20 and 21 to 40, without gap or overlap.
        const int middle = content.height() / 2;
        for (int d = 0; d < f.digits; ++d) {
            const LcdCell cell = lcd_cell(content.width(), content.height(),
                                          f.display->digitCount(), cell_of[i](d));
            // Both edges belong to the box, hence the -1: a cell at 30 that is 20 wide covers 30
            // to 49.
            const int left = origin.x() + cell.left;
            const int right = left + cell.width - 1;
            QFrame *up = f.up[d];
            QFrame *down = f.down[d];
            tables[i][2 * d] = {QRect(QPoint(left, origin.y()), QPoint(right, origin.y() + middle)),
                                up, f.display};
            tables[i][2 * d + 1] = {QRect(QPoint(left, origin.y() + middle + 1),
                                          QPoint(right, origin.y() + content.height() - 1)),
                                    down, f.display};
            // Markers are placed in their parent's coordinates, so the display's own x is added,
            // which counts on both having the same parent. A 12 wide marker in a 20 wide cell is
            // set 4 pixels in. The height stays as the form has it.
            const int marker_x = f.display->x() + content.x() + cell.left + (cell.width - up->width()) / 2;
            up->move(marker_x, up->y());
            down->move(marker_x, down->y());
            up->hide();
            down->hide();
        }
    }
    // Matches the hidden markers: no digit is armed until the pointer moves over one.
    vfo_a_digit = vfo_b_digit = rit_digit = -1;
    vfo_a_half = vfo_b_half = rit_half = 0;
}

// All three displays are tested on each move, so going from one to another hides the old marker
// and clears its digit.
void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    track(vfo_a_digit_boxes, kVfoDigits, p, vfo_a_digit, vfo_a_half);
    track(vfo_b_digit_boxes, kVfoDigits, p, vfo_b_digit, vfo_b_half);
    track(rit_digit_boxes, kRitDigits, p, rit_digit, rit_half);
}

// A click passes 0, which tells digit_direction that no wheel turned; the half under the pointer
// is passed beside it.
void MainWindow::mousePressEvent(QMouseEvent *)
{
    VfoDigitChange(0);
}

// Only the sign of the turn counts: an angle of 120 or 360 gives the same single step.
void MainWindow::wheelEvent(QWheelEvent *event)
{
    VfoDigitChange(event->angleDelta().y() > 0 ? 1 : -1);
}

// Directions are worked out for all three displays, but step_marked_digits uses only those with a
// digit marked.
void MainWindow::VfoDigitChange(int w)
{
    step_marked_digits(digit_direction(w, vfo_a_half), digit_direction(w, vfo_b_half),
                       digit_direction(w, rit_half));
}

// Steps whichever digit is marked; -1 skips a display. The new frequency takes the same path as
// other tuning, so links, band memory and CAT follow.
void MainWindow::step_marked_digits(int vfo_a_steps, int vfo_b_steps, int rit_steps)
{
    // Stepping stops at the chosen radio's edges, whether it runs or not.
    const FrequencyRange radio = sdrio_settings_frequency_range(sdr_settings);
    if (vfo_a_digit != -1) {
        const double hz = vfo_digit_stepped(vfo_a.demod_hz, vfo_a_digit, vfo_a_steps, radio);
        // An unchanged frequency means the step was stopped. The comparison must come before the
        // tuning call, which overwrites vfo_a.demod_hz.
        tell_vfo_edge('A', hz == vfo_a.demod_hz, hz, radio);
        VfoAFreqValueChanged(hz, false);
    }
    if (vfo_b_digit != -1) {
        const double hz = vfo_digit_stepped(vfo_b.demod_hz, vfo_b_digit, vfo_b_steps, radio);
        tell_vfo_edge('B', hz == vfo_b.demod_hz, hz, radio);
        VfoBFreqValueChanged(hz, true);
    }
    if (rit_digit != -1) {
        rit_offset = rit_digit_stepped(rit_offset, rit_digit, rit_steps);
        rit_update(rit_offset);
    }
    UpdateDisplay();
}

// Said once however often the wheel turns against the edge; a step that is
// taken clears it.
void MainWindow::tell_vfo_edge(char vfo, bool stopped, double hz, const FrequencyRange &radio)
{
    const QString note = stopped ? vfo_edge_note(vfo, hz, radio, sdr_settings.DeviceName) : QString();
    // Covers both a repeated push against the same edge and ordinary steps with no note showing,
    // so neither logs nor redraws the status line.
    if (note == frequency_note)
        return;
    if (stopped)
        qWarning("%s", qUtf8Printable(note));
    frequency_note = note;
    show_status_line();
}

void MainWindow::UpdateDisplay()
{
    UpdateBandInfo(vfo_a.demod_hz / 1e6, vfo_b.demod_hz / 1e6);
    // Shown in MHz down to 10 Hz: 14074000 Hz becomes 14.07400 with one leading space. The fixed
    // width of nine keeps the digits in their places below 1000 MHz.
    ui->VfoAFrequency->display(QString::asprintf("%9.5f", vfo_a.demod_hz / 1e6));
    ui->VfoBFrequency->display(QString::asprintf("%9.5f", vfo_b.demod_hz / 1e6));
    // The gain handlers store their value before coming here, and Qt's setValue signals only a
    // change, so this does not set off an endless round of calls.
    ui->VfoAGainSlider->setValue(static_cast<int>(sdr_settings.Rx[0].RxGain));
    ui->VfoBGainSlider->setValue(static_cast<int>(sdr_settings.Tx[0].TxGain));
    const int rit = static_cast<int>(rit_offset);
    // Both formats give five characters, sign included: 50 shows as +0050 and -50 as -0050.
    ui->RitFrequency->display(QString::asprintf(rit >= 0 ? "+%04d" : "%05d", rit));
    ui->CwSpeedLabel->setText(QString::asprintf("%d wpm", ui->CwSpeedSlider->value()));
    ui->VfoAAntLabel->setText("ANT " + ui->VfoAAntenna->currentText());
    ui->VfoBAntLabel->setText("ANT " + ui->VfoBAntenna->currentText());
}

void MainWindow::UpdateVfoAAttributes()
{
    QString text;
    if (rx_switches.nr_on)
        text += "NR ";
    if (rx_switches.anf_on)
        text += "ANF ";
    if (rx_switches.nb1_on)
        text += "NB1 ";
    if (rx_switches.nb2_on)
        text += "NB2 ";
    if (rx_switches.snb_on)
        text += "SNB";
    ui->VfoAAttributes->setText(text);
}

// Link 1 lets VFO A follow B, 2 lets B follow A, 3 is split. Setting a link copies no frequency;
// the other VFO follows from the next tuning on.
void MainWindow::AB_ButtonPressed() { SetVfoLink(1); }
void MainWindow::BA_ButtonPressed() { SetVfoLink(2); }
void MainWindow::SplitButtonPressed() { SetVfoLink(3); }

// One link at a time: pressing a lit button switches it off, another button
// takes over from it. Split is one of them, so the SPLT button, the stored
// SplitVfo and the CAT server's report always agree.
void MainWindow::SetVfoLink(int link)
{
    // The link indexes both tables below, which have entries for 0 to 3 only.
    if (link < 1 || link > 3)
        return;
    // Taken before vfo_link changes, to tell afterwards whether split was switched. Going between
    // links 1 and 2 leaves the transmitter alone.
    const bool was_split = split_on();
    // With split on, pressing SPLT gives 0 and pressing A < B gives 1.
    vfo_link = vfo_link == link ? 0 : link;
    static const char *const modes[] = {"", "A < B", "B < A", "SPLIT"};
    QWidget *const buttons[] = {nullptr, ui->AB_Button, ui->BA_Button, ui->SplitButton};
    ui->VfoMode->setText(modes[vfo_link]);
    for (int i = 1; i <= 3; ++i)
        buttons[i]->setStyleSheet(i == vfo_link ? kLookBlue : kLookGray);
    sdr_settings.SplitVfo = split_on();
    if (digio_instance)
        digio_instance->SetSplit(sdr_settings.SplitVfo);
    // The transmitter moves to the other VFO's frequency and mode.
    if (split_on() != was_split) {
        send_tx_mode();
        follow_transmitter();
        show_transmit_vfo(!receiving);
    }
}

// Puts VFO A on B's centre with no offset of its own. The fields are copied directly, without
// VfoAFreqValueChanged, so link 2 does not send the value back to B.
void MainWindow::AEQB_ButtonPressed()
{
    vfo_a.min_hz = vfo_b.min_hz;
    vfo_a.max_hz = vfo_b.max_hz;
    vfo_a.centre_hz = vfo_b.centre_hz;
    vfo_a.demod_hz = vfo_b.centre_hz;
    vfo_a.offset_hz = 0.0;
    sdr_settings.Rx[0].RxFrequency = vfo_a.centre_hz;
    if (run_state.running) {
        calls().sdrio_set_rx_frequency(sdr_settings.Rx[0].RxChannel, vfo_a.centre_hz);
        // With the offset at zero the shift that remains is the RIT offset alone, so this has to
        // follow the copying above.
        send_freq_shift();
    }
    show_rx_scale(vfo_a.demod_hz);
    if (!split_on())
        follow_transmitter();
    UpdateDisplay();
}

// vfo_select is 0 for Main and 1 for Sub; each handler lights its own pair of buttons and greys
// the other's.
void MainWindow::MainButtonPressed()
{
    vfo_select = 0;
    for (QWidget *b : std::initializer_list<QWidget *>{ui->MainButton, ui->VfoAToolButton})
        b->setStyleSheet(kLookBlue);
    for (QWidget *b : std::initializer_list<QWidget *>{ui->SubButton, ui->VfoBToolButton})
        b->setStyleSheet(kLookGray);
}

void MainWindow::SubButtonPressed()
{
    vfo_select = 1;
    for (QWidget *b : std::initializer_list<QWidget *>{ui->SubButton, ui->VfoBToolButton})
        b->setStyleSheet(kLookBlue);
    for (QWidget *b : std::initializer_list<QWidget *>{ui->MainButton, ui->VfoAToolButton})
        b->setStyleSheet(kLookGray);
}

// The slider value is a position, which bandwidth_for_slider turns into the bandwidth. The setting
// is stored even with the radio off; the device is told only while it runs.
void MainWindow::VfoABwValueChanged(int val)
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    rx1.RxBandwidth = bandwidth_for_slider(val);
    if (run_state.running)
        calls().sdrio_set_rx_bandwidth(rx1.RxChannel, rx1.RxBandwidth);
    UpdateDisplay();
}

void MainWindow::VfoBBwValueChanged(int val)
{
    TxSettings &tx1 = sdr_settings.Tx[0];
    tx1.TxBandwidth = bandwidth_for_slider(val);
    if (run_state.running)
        calls().sdrio_set_tx_bandwidth(tx1.TxChannel, tx1.TxBandwidth);
    UpdateDisplay();
}

// Unlike the bandwidth, the slider value is the gain itself. It must be stored before
// UpdateDisplay, which sets the slider from the setting.
void MainWindow::VfoAGainValueChanged(int val)
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    rx1.RxGain = val;
    if (run_state.running)
        calls().sdrio_set_rx_gain(rx1.RxChannel, val);
    UpdateDisplay();
}

void MainWindow::VfoBGainValueChanged(int val)
{
    TxSettings &tx1 = sdr_settings.Tx[0];
    tx1.TxGain = val;
    if (run_state.running)
        calls().sdrio_set_tx_gain(tx1.TxChannel, val);
    UpdateDisplay();
}

void MainWindow::VfoAAntennaChanged(int index)
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    // An index of -1, as from an emptied combo box, gives an empty text, which is then stored as
    // the name.
    const QString text = ui->VfoAAntenna->itemText(index);
    copy_latin1(rx1.RxAntennaName, text);
    if (run_state.running) {
        const bool refused = calls().sdrio_set_rx_antenna(rx1.RxChannel, rx1.RxAntennaName) != 0;
        // A nonzero result counts as a refusal and names the antenna in the status line; the empty
        // string removes an earlier note. The chosen name stays in the settings either way.
        tell_antenna(false, refused ? rx1.RxAntennaName : "");
    }
    ui->VfoAAntLabel->setText("ANT " + text);
}

void MainWindow::VfoBAntennaChanged(int index)
{
    TxSettings &tx1 = sdr_settings.Tx[0];
    const QString text = ui->VfoBAntenna->itemText(index);
    copy_latin1(tx1.TxAntennaName, text);
    // The transmit antenna is sent only if the transmitter is enabled as well; otherwise just the
    // setting and label change.
    if (run_state.running && tx1.TxEnabled) {
        const bool refused = calls().sdrio_set_tx_antenna(tx1.TxChannel, tx1.TxAntennaName) != 0;
        tell_antenna(true, refused ? tx1.TxAntennaName : "");
    }
    ui->VfoBAntLabel->setText("ANT " + text);
}

void MainWindow::VfoAAgcChanged(int index)
{
    RxSettings &rx1 = sdr_settings.Rx[0];
    if (run_state.running) {
        agc_mode = index;
        // Choosing a mode while running also puts slope and top back to these values, replacing
        // whatever was set before. With the radio off only the mode is stored.
        agc_slope = 35;
        agc_top = 80.0;
        calls().dsprx_set_agc(rx1.RxChannel, index, agc_slope, agc_top);
    }
    rx1.RxAgcMode = index;
    ui->VfoAAgcLabel->setText("AGC " + ui->VfoAAgc->itemText(index));
}

void MainWindow::VfoBAlcChanged(int index)
{
    sdr_settings.Tx[0].TxAlcMode = index;
    ui->VfoBAlcLabel->setText("ALC " + ui->VfoBAlc->itemText(index));
}

// Tunes with resync set, as the CENTER button does, while DemodFrequency leaves that choice to its
// caller.
void MainWindow::CenterFrequency(double freq)
{
    if (debug_enabled)
        qDebug("CenterFrequency changed to: %9.5f", freq);
    VfoAFreqValueChanged(freq, true);
}

void MainWindow::DemodFrequency(double freq, bool resync)
{
    if (debug_enabled)
        qDebug("DemodFrequency changed to: %9.5f resync=%s", freq, resync ? "true" : "false");
    VfoAFreqValueChanged(freq, resync);
}
