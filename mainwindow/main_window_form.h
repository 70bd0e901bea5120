// The front panel's form: every panel and control of the main window with
// fixed geometry, palettes and fonts. One member per object, named like the
// object. Written by hand in the shape the form compiler gives such classes.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "mainwindow/spectrum_plot.h"

// Width of the window: the widest panel's children reach 1371 pixels and the
// central layout adds 11-pixel margins on both sides.
constexpr int kFormWidth = 1393;
constexpr int kFormHeight = 970;

// Holds raw pointers with no initialisers and declares no destructor, so a member has no usable
// value until it is assigned, and the class itself deletes nothing. The three apply functions
// dereference these members without a null check, so the widgets must exist before they run.
class Ui_MainWindow {
public:
    QAction *actionDigio;
    QAction *actionCat;
    QAction *actionSetup;
    QAction *actionNB;
    QAction *actionAbout;
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout;

    QFrame *TopFrame;
    QFrame *PowerFrame;
    QPushButton *RunButton;
    QPushButton *Rx2Button;
    QPushButton *DiversityButton;
    // Left out, together with SMeter2, when applyFonts gives the labels their common 9 font.
    QLabel *SMeter1;
    QFrame *VfoComboFrame;
    QFrame *VfoAFrame;
    // Shares one palette with VfoBFrequency and RitFrequency: a black window with white digits,
    // and the Brown setting for disabled text.
    QLCDNumber *VfoAFrequency;
    // Nine up frames, indexed 0 to 8, pair by index with the nine down frames below. VFO B repeats
    // the same scheme, while the RIT display has four of each, 0 to 3.
    QFrame *VfoAUpDigit0, *VfoAUpDigit1, *VfoAUpDigit2, *VfoAUpDigit3, *VfoAUpDigit4,
           *VfoAUpDigit5, *VfoAUpDigit6, *VfoAUpDigit7, *VfoAUpDigit8;
    QFrame *VfoADownDigit0, *VfoADownDigit1, *VfoADownDigit2, *VfoADownDigit3, *VfoADownDigit4,
           *VfoADownDigit5, *VfoADownDigit6, *VfoADownDigit7, *VfoADownDigit8;
    QFrame *RitFrame;
    QLCDNumber *RitFrequency;
    QFrame *RitUpDigit0, *RitUpDigit1, *RitUpDigit2, *RitUpDigit3;
    QFrame *RitDownDigit0, *RitDownDigit1, *RitDownDigit2, *RitDownDigit3;
    QFrame *VfoBFrame;
    QLCDNumber *VfoBFrequency;
    QFrame *VfoBUpDigit0, *VfoBUpDigit1, *VfoBUpDigit2, *VfoBUpDigit3, *VfoBUpDigit4,
           *VfoBUpDigit5, *VfoBUpDigit6, *VfoBUpDigit7, *VfoBUpDigit8;
    QFrame *VfoBDownDigit0, *VfoBDownDigit1, *VfoBDownDigit2, *VfoBDownDigit3, *VfoBDownDigit4,
           *VfoBDownDigit5, *VfoBDownDigit6, *VfoBDownDigit7, *VfoBDownDigit8;
    QLabel *VfoAAgcLabel;
    QLabel *VfoAAttributes;
    // Keeps its own font but still gets the common gray palette, unlike VfoBButton, which is an
    // exception in both.
    QPushButton *VfoAButton;
    QLabel *VfoMode;
    QPushButton *VfoBButton;
    QLabel *VfoBAttributes;
    QLabel *VfoBAlcLabel;
    QPushButton *ClrButton;
    QLabel *VfoAModeLabel;
    QLabel *VfoAAntLabel;
    // A QToolButton is not a QPushButton, so the searches in the apply functions pass it by. A
    // tool button that needs a palette or font has to be named there explicitly.
    QToolButton *VfoAToolButton;
    QPushButton *RitButton;
    QPushButton *XitButton;
    QToolButton *VfoBToolButton;
    QLabel *VfoBModeLabel;
    QLabel *VfoBAntLabel;
    QLabel *VfoABandInfo;
    QLabel *VfoBBandInfo;
    QLabel *SMeter2;
    // Serves as a marker as well as a frame: push buttons whose direct parent is this frame are
    // skipped by the palette, font and size policy loops. Moving a button into or out of it
    // therefore changes its look and its resizing.
    QFrame *VfoSettings;
    QPushButton *VfoABwButton;
    QPushButton *VfoAGainButton;
    QPushButton *VfoBBwButton;
    QPushButton *VfoBGainButton;
    QSlider *VfoABwSlider;
    QSlider *VfoAGainSlider;
    QSlider *VfoBBwSlider;
    QSlider *VfoBGainSlider;
    QPushButton *VfoAAntennaButton;
    QPushButton *VfoAAgcButton;
    QPushButton *VfoBAntennaButton;
    QPushButton *VfoBAlcButton;
    QComboBox *VfoAAntenna;
    QComboBox *VfoAAgc;
    QComboBox *VfoBAntenna;
    QComboBox *VfoBAlc;
    QPushButton *RxVacGainLabel;
    QPushButton *TxVacGainLabel;
    QSlider *RxVacGainSlider;
    QSlider *TxVacGainSlider;

    QHBoxLayout *horizontalLayout1;
    // Takes its colours by inheritance, uses font 6 and expands vertically, whereas BottomFrame
    // below has a fixed vertical policy.
    SpectrumPlot *Spectrum;
    QSlider *SpectrumSlider;
    QSlider *WaterfallSlider;

    QHBoxLayout *horizontalLayout2;
    QFrame *BottomFrame;
    QFrame *PanZoomFrame;
    QPushButton *ZoomButton;
    QSlider *ZoomSlider;
    QPushButton *PanButton;
    QSlider *PanSlider;
    QPushButton *CenterButton;
    QFrame *NoiseBlankerFrame;
    QPushButton *NR_Button;
    QPushButton *NR2_Button;
    QPushButton *NB1_Button;
    QPushButton *NB2_Button;
    QPushButton *SNB_Button;
    QPushButton *ANF_Button;
    QFrame *MediaFrame;
    QPushButton *RecordButton;
    // Shares its red button text with the band up and down buttons, but passes NotSet for the
    // disabled texts.
    QToolButton *RewindButton;
    QPushButton *PlayButton;
    QToolButton *ForwardButton;
    QProgressBar *RecordingProgress;
    QFrame *TuneFrame;
    QPushButton *TuneButton;
    QPushButton *MonButton;
    QPushButton *MoxButton;
    QPushButton *MuteButton;
    QPushButton *BIN_Button;
    QPushButton *VAC_Button;
    QFrame *BandButtonFrame;
    // The apply functions find these buttons by type under centralWidget, not by name. A further
    // push button placed in that tree gets the gray palette, the 9 font and the fixed size without
    // being added to a list.
    QPushButton *B1_Button, *B2_Button, *B3_Button, *B4_Button, *B5_Button, *B6_Button,
                *B7_Button, *B8_Button;
    QPushButton *B9_Button, *B10_Button, *B11_Button, *B12_Button, *B13_Button, *B14_Button,
                *B15_Button, *B16_Button;
    QPushButton *B17_Button, *B18_Button, *B19_Button, *B20_Button, *B21_Button, *B22_Button,
                *B23_Button, *B24_Button;
    QPushButton *BandButton;
    QFrame *BandSelectFrame;
    // Named explicitly in both applyPalettes and applyFonts, as is BandDownButton, because the
    // push button searches do not match tool buttons.
    QToolButton *BandUpButton;
    QPushButton *MainButton;
    QPushButton *SubButton;
    QToolButton *BandDownButton;
    QFrame *ModeFrame;
    QPushButton *LSB_Button, *USB_Button, *CWL_Button, *CWH_Button;
    QPushButton *AM_Button, *SAM_Button, *FM_Button, *WFM_Button;
    QPushButton *DSB_Button, *DIGL_Button, *DIGU_Button, *SPEC_Button;
    QFrame *FilterFrame;
    QPushButton *F1_Button, *F2_Button, *F3_Button, *F4_Button, *F5_Button, *F6_Button,
                *F7_Button, *F8_Button, *F9_Button, *F10_Button, *F11_Button, *F12_Button;
    QFrame *VfoModeFrame;
    QPushButton *SplitButton;
    QPushButton *AEQB_Button;
    QPushButton *AB_Button;
    QPushButton *BA_Button;
    QPushButton *AvgButton;
    QPushButton *PeakButton;
    QFrame *VolFrame;
    QPushButton *SquelchButton;
    // Excepted from the gray palette and also from the fixed size policy, but not from the common
    // font.
    QPushButton *MicGainButton;
    QSlider *SquelchSlider;
    QSlider *MicGainSlider;
    QPushButton *VolumeButton;
    QPushButton *MonGainButton;
    QSlider *VolGainSlider;
    QSlider *MonGainSlider;
    QFrame *KeyerFrame;
    QPushButton *CwKeyboardButton;
    // Uses font 7, smaller than the 9 of the other panel buttons.
    QPushButton *CwDecoderButton;
    QLabel *CwSpeedLabel;
    QSlider *CwSpeedSlider;
    QPushButton *BankButton;
    QPushButton *RepeatButton;
    QPushButton *CW1_Button, *CW2_Button, *CW3_Button, *CW4_Button, *CW5_Button, *CW6_Button,
                *CW7_Button, *CW8_Button;
    QPushButton *CW9_Button, *CW10_Button, *CW11_Button, *CW12_Button, *CW13_Button,
                *CW14_Button, *CW15_Button, *CW16_Button;

    QMenuBar *menuBar;
    QStatusBar *statusBar;

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);

private:
    // The setup steps take no argument, so they can share widgets only through the members. A step
    // that uses a widget as parent has to run after the step that creates it.
    void setupTopFrame();
    void setupVfoComboFrame();
    void setupVfoSettings();
    void setupSpectrum();
    void setupBottomFrame();
    void setupBottomUpperRow();
    void setupBottomLowerRow();
    void setupKeyerFrame();
    // Takes the window because it sets a palette on the window itself; the two functions after it
    // touch only members.
    void applyPalettes(QMainWindow *MainWindow);
    void applyFonts();
    void applySizePolicies();
};

namespace Ui {
// Adds nothing to its base. The namespace lets a window class called MainWindow exist beside the
// form without a name clash.
class MainWindow : public Ui_MainWindow {};
}
