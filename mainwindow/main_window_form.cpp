/*
 * Builds the console's whole widget tree in code and then dresses it. setupUi stacks the top
 * frame, the spectrum and the bottom frame in one vertical layout, and the section functions fill
 * them with controls at fixed pixel places. A parent must exist before its children are placed,
 * and later siblings lie over earlier ones, so the order of creation is part of the design. Texts
 * are set only once the widgets exist, and slots are connected by object name as the very last
 * step, which makes the names part of the contract too.
 */
#include "mainwindow/main_window_form.h"

#include "core/form_font.h"
#include "mainwindow/form_palettes.h"
#include "mainwindow/form_place.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// A panel: a frame of fixed rectangle that holds controls.
QFrame *panel(QFrame *&member, const char *name, QWidget *parent, int x, int y, int w, int h,
              QFrame::Shadow shadow)
{
    // This call fills member, which the lines below already use. The caller gets the frame back as
    // well.
    form_place(member, name, parent, x, y, w, h);
    member->setFrameShape(QFrame::NoFrame);
    member->setFrameShadow(shadow);
    return member;
}
// The member's own identifier becomes the object name, so renaming a member renames its widget.
// PANEL(VolFrame, ..., Plain) passes "VolFrame" and QFrame::Plain; the shadow is therefore written
// without its scope.
#define PANEL(member, parent, x, y, w, h, shadow) \
    panel(member, #member, parent, x, y, w, h, QFrame::shadow)

// The keypads whose frames take mouse moves for the whole console.
void track_mouse(QWidget *widget)
{
    // Without tracking, Qt reports moves only while a button is held. Child widgets do not inherit
    // the setting, so each frame that is to see or pass on plain moves needs its own call.
    widget->setMouseTracking(true);
    widget->setFocusPolicy(Qt::StrongFocus);
}

// Callers set the slider's value after this, because Qt clamps a value to the range in force at
// that moment.
void horizontal(QSlider *slider, int minimum, int maximum, int single, int page)
{
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(single);
    slider->setPageStep(page);
}

// The LCD frequency displays of both VFOs and of the RIT offset.
void frequency_display(QLCDNumber *lcd, int digits, Qt::FocusPolicy focus)
{
    lcd->setMouseTracking(true);
    lcd->setFocusPolicy(focus);
    // With this policy Qt leaves a context menu request to the parent widget instead of handling
    // it in the display.
    lcd->setContextMenuPolicy(Qt::NoContextMenu);
    lcd->setFrameShape(QFrame::NoFrame);
    lcd->setFrameShadow(QFrame::Plain);
    lcd->setLineWidth(1);
    // The decimal point takes a digit place of its own, so it must be counted in digits:
    // 1234.56789 needs ten places, nine for figures and one for the point.
    lcd->setSmallDecimalPoint(false);
    lcd->setDigitCount(digits);
    lcd->setSegmentStyle(QLCDNumber::Flat);
}

// The short lines above and below the digits that mark the digit to tune.
void digit_markers(QWidget *parent, const QString &stem, int y, int first_x,
                   std::initializer_list<QFrame **> members)
{
    // Names and places both count from zero. With first_x 12, marker 3 is named "<stem>3" and
    // starts at 12 + 20 * 3 = 72; being 15 wide, it leaves a gap of 5 before the next. The members
    // come in as addresses so that the loop can store each new marker in the form.
    int i = 0;
    for (QFrame **member : members) {
        QFrame *marker = new QFrame(parent);
        marker->setObjectName(stem + QString::number(i));
        marker->setGeometry(first_x + 20 * i, y, 15, 3);
        marker->setFrameShape(QFrame::HLine);
        // A plain line is drawn in the palette's foreground colour, so a marker can be recoloured
        // through its palette.
        marker->setFrameShadow(QFrame::Plain);
        marker->setLineWidth(2);
        *member = marker;
        ++i;
    }
}

// A frequency display in its frame "<stem>Frame", with the digit markers
// "<stem>UpDigit<i>" above and "<stem>DownDigit<i>" below its digits.
void digit_frame(QFrame *&frame, QLCDNumber *&display, QWidget *parent, const QString &stem,
                 const QRect &rect, int display_width, int digits, Qt::FocusPolicy focus,
                 int first_marker_x, std::initializer_list<QFrame **> up,
                 std::initializer_list<QFrame **> down)
{
    // The names are built from stem and not from the members: "VfoA" gives VfoAFrame,
    // VfoAFrequency and VfoAUpDigit0. Stem and members must therefore be kept in step by hand at
    // each call.
    frame = new QFrame(parent);
    frame->setObjectName(stem + "Frame");
    frame->setGeometry(rect);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    track_mouse(frame);
    display = new QLCDNumber(frame);
    display->setObjectName(stem + "Frequency");
    // The display covers rows 10 to 50 of the frame. The markers, 3 high, start at rows 6 and 52,
    // so they stay clear of the digits on both sides.
    display->setGeometry(0, 10, display_width, 41);
    frequency_display(display, digits, focus);
    digit_markers(frame, stem + "UpDigit", 6, first_marker_x, up);
    digit_markers(frame, stem + "DownDigit", 52, first_marker_x, down);
}

// A keypad of 41 x 31 buttons filled row by row into the given cells.
void keypad(QWidget *parent, const char *stem, int first_number,
            std::initializer_list<QPushButton **> members, std::initializer_list<QPoint> cells)
{
    // Cells are taken in step with the members and their number is not checked, so the list needs
    // at least as many cells as there are buttons.
    auto cell = cells.begin();
    int number = first_number;
    for (QPushButton **member : members) {
        QPushButton *button = new QPushButton(parent);
        // The stem holds a %1 for the number: "B%1_Button" with first_number 9 names the first
        // button B9_Button and the next B10_Button.
        button->setObjectName(QString::fromLatin1(stem).arg(number++));
        button->setGeometry(cell->x(), cell->y(), 41, 31);
        *member = button;
        ++cell;
    }
}

// Three to a row, 50 apart, with the ninth place at (110, 90) left out because BandButton sits
// there. These lists live as long as the program, so iterators into them stay valid.
const std::initializer_list<QPoint> kBandCells = {
    {10, 10}, {60, 10}, {110, 10}, {10, 50}, {60, 50}, {110, 50}, {10, 90}, {60, 90}};
// Four to a row and three rows, shared by the mode and the filter keypads; a change here moves
// both.
const std::initializer_list<QPoint> kFourByThreeCells = {
    {10, 10}, {60, 10}, {110, 10}, {160, 10}, {10, 50}, {60, 50},
    {110, 50}, {160, 50}, {10, 90}, {60, 90}, {110, 90}, {160, 90}};
// Two rows of four that begin at x = 60, since BANK and RPT hold the column at x = 10 in the same
// rows.
const std::initializer_list<QPoint> kCwCells = {
    {60, 50}, {110, 50}, {160, 50}, {210, 50}, {60, 90}, {110, 90}, {160, 90}, {210, 90}};

// Translations are looked up under the context "MainWindow", which a translation file has to use
// too. Where none is found, Qt hands back the text itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text, nullptr);
}

}  // namespace

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // A name the caller has already given the window is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(kFormWidth, kFormHeight);
    MainWindow->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    MainWindow->setFont(form_font(9));
    MainWindow->setMouseTracking(true);
    MainWindow->setFocusPolicy(Qt::StrongFocus);
    MainWindow->setWindowOpacity(1.0);
    MainWindow->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The list holds the addresses of the members, so the loop can store the new actions in them.
    // Further down the menu bar loop takes the pointers themselves and so has to come after this
    // one.
    for (QAction **action : {&actionDigio, &actionCat, &actionSetup, &actionNB, &actionAbout})
        *action = new QAction(MainWindow);
    actionDigio->setObjectName("actionDigio");
    actionCat->setObjectName("actionCat");
    actionSetup->setObjectName("actionSetup");
    actionNB->setObjectName("actionNB");
    actionAbout->setObjectName("actionAbout");

    centralWidget = new QWidget(MainWindow);
    centralWidget->setObjectName("centralWidget");
    track_mouse(centralWidget);
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    // Makes TopFrame as a child of centralWidget, so it runs after that widget is made and before
    // the layout can take the frame.
    setupTopFrame();
    verticalLayout->addWidget(TopFrame);

    horizontalLayout1 = new QHBoxLayout();
    horizontalLayout1->setObjectName("horizontalLayout1");
    horizontalLayout1->setSpacing(6);
    setupSpectrum();
    horizontalLayout1->addWidget(Spectrum);
    // The row layout was made without a parent; adding it here hands it to verticalLayout. The
    // order of these additions is the order of the sections from top to bottom.
    verticalLayout->addLayout(horizontalLayout1);

    horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName("horizontalLayout2");
    horizontalLayout2->setSpacing(6);
    setupBottomFrame();
    horizontalLayout2->addWidget(BottomFrame);
    verticalLayout->addLayout(horizontalLayout2);

    MainWindow->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(MainWindow);
    menuBar->setObjectName("menuBar");
    menuBar->setGeometry(0, 0, kFormWidth, 22);
    menuBar->setDefaultUp(false);
    // Keeps the menu bar inside the window on platforms that would otherwise move it to a shared
    // bar of the desktop.
    menuBar->setNativeMenuBar(false);
    MainWindow->setMenuBar(menuBar);

    statusBar = new QStatusBar(MainWindow);
    statusBar->setObjectName("statusBar");
    statusBar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    MainWindow->setStatusBar(statusBar);

    // This order, not that of creation, is what the bar shows. The actions sit directly on the bar
    // without a drop-down menu, so a click triggers them at once.
    for (QAction *action : {actionSetup, actionDigio, actionCat, actionNB, actionAbout})
        menuBar->addAction(action);

    // The whole tree stands by now, so these passes and retranslateUi can reach the widgets
    // through their members. A control created after this point would miss them.
    applyPalettes(MainWindow);
    applyFonts();
    applySizePolicies();

    retranslateUi(MainWindow);

    // An index of -1 means no choice, so both antenna boxes start without one, while AGC and ALC
    // start on their first entry. Done before the slots are connected below, so these changes do
    // not reach them as if the operator had chosen.
    VfoAAntenna->setCurrentIndex(-1);
    VfoAAgc->setCurrentIndex(0);
    VfoBAntenna->setCurrentIndex(-1);
    VfoBAlc->setCurrentIndex(0);

    // Connects the window's slots named on_<object name>_<signal> to its children of that name. It
    // has to stay last: a widget created or renamed afterwards is not connected, and neither is
    // one whose name differs from its slot's.
    QMetaObject::connectSlotsByName(MainWindow);
}

void Ui_MainWindow::setupTopFrame()
{
    TopFrame = new QFrame(centralWidget);
    TopFrame->setObjectName("TopFrame");
    TopFrame->setMinimumSize(1360, 180);
    TopFrame->setFrameShape(QFrame::NoFrame);
    track_mouse(TopFrame);

    PANEL(PowerFrame, TopFrame, 0, 0, 51, 181, Raised);
    FORM_PLACE(RunButton, PowerFrame, 0, 10, 51, 31);
    FORM_PLACE(Rx2Button, PowerFrame, 0, 60, 51, 31);
    FORM_PLACE(DiversityButton, PowerFrame, 0, 100, 51, 31);

    // FORM_PLACE yields the new control, so a property can be set in the same statement here and
    // below.
    FORM_PLACE(SMeter1, TopFrame, 70, 20, 300, 150)->setFrameShape(QFrame::NoFrame);

    setupVfoComboFrame();
    setupVfoSettings();
}

void Ui_MainWindow::setupVfoComboFrame()
{
    PANEL(VfoComboFrame, TopFrame, 400, 0, 605, 181, Raised);
    track_mouse(VfoComboFrame);
    // Lets a tablet pen report its moves while it hovers, as mouse tracking does for the mouse.
    VfoComboFrame->setTabletTracking(true);

    // The digit frames come first so the buttons that overlap their edges
    // lie on top and take the clicks.
    digit_frame(VfoAFrame, VfoAFrequency, VfoComboFrame, "VfoA", QRect(0, 20, 211, 61), 221, 10,
                Qt::NoFocus, 12,
                {&VfoAUpDigit0, &VfoAUpDigit1, &VfoAUpDigit2, &VfoAUpDigit3, &VfoAUpDigit4,
                 &VfoAUpDigit5, &VfoAUpDigit6, &VfoAUpDigit7, &VfoAUpDigit8},
                {&VfoADownDigit0, &VfoADownDigit1, &VfoADownDigit2, &VfoADownDigit3,
                 &VfoADownDigit4, &VfoADownDigit5, &VfoADownDigit6, &VfoADownDigit7,
                 &VfoADownDigit8});
    // A start value that fills all ten places: four figures, the point and five figures.
    VfoAFrequency->display(1234.56789);

    // Five places but four markers: they start at x = 32, 52, 72 and 92, and the first place has
    // none. Unlike the two VFO displays, this one can take the keyboard focus.
    digit_frame(RitFrame, RitFrequency, VfoComboFrame, "Rit", QRect(235, 20, 121, 61), 121, 5,
                Qt::StrongFocus, 32, {&RitUpDigit0, &RitUpDigit1, &RitUpDigit2, &RitUpDigit3},
                {&RitDownDigit0, &RitDownDigit1, &RitDownDigit2, &RitDownDigit3});
    RitFrequency->setProperty("value", 0.0);
    RitFrequency->setProperty("intValue", 0);

    digit_frame(VfoBFrame, VfoBFrequency, VfoComboFrame, "VfoB", QRect(385, 20, 221, 61), 221, 10,
                Qt::NoFocus, 12,
                {&VfoBUpDigit0, &VfoBUpDigit1, &VfoBUpDigit2, &VfoBUpDigit3, &VfoBUpDigit4,
                 &VfoBUpDigit5, &VfoBUpDigit6, &VfoBUpDigit7, &VfoBUpDigit8},
                {&VfoBDownDigit0, &VfoBDownDigit1, &VfoBDownDigit2, &VfoBDownDigit3,
                 &VfoBDownDigit4, &VfoBDownDigit5, &VfoBDownDigit6, &VfoBDownDigit7,
                 &VfoBDownDigit8});
    VfoBFrequency->display(1234.56789);

    // In Qt AlignLeading equals AlignLeft and AlignTrailing equals AlignRight, so each constant is
    // one horizontal flag plus vertical centring. In a right-to-left layout Qt mirrors both.
    const Qt::Alignment left = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
    FORM_PLACE(VfoAAgcLabel, VfoComboFrame, 10, 0, 81, 20)->setAlignment(left);
    FORM_PLACE(VfoAAttributes, VfoComboFrame, 90, 0, 121, 20)->setAlignment(Qt::AlignCenter);
    FORM_PLACE(VfoAButton, VfoComboFrame, 220, 0, 31, 21);
    FORM_PLACE(VfoMode, VfoComboFrame, 260, 0, 81, 21)->setAlignment(Qt::AlignCenter);
    FORM_PLACE(VfoBButton, VfoComboFrame, 355, 0, 31, 21);
    FORM_PLACE(VfoBAttributes, VfoComboFrame, 400, 0, 81, 20)->setAlignment(Qt::AlignCenter);
    FORM_PLACE(VfoBAlcLabel, VfoComboFrame, 475, 0, 121, 20)->setAlignment(right);
    FORM_PLACE(ClrButton, VfoComboFrame, 355, 40, 31, 21);
    FORM_PLACE(VfoAModeLabel, VfoComboFrame, 10, 76, 81, 20)->setAlignment(left);
    FORM_PLACE(VfoAAntLabel, VfoComboFrame, 100, 76, 111, 20)->setAlignment(right);
    FORM_PLACE(VfoAToolButton, VfoComboFrame, 220, 76, 31, 21)->setArrowType(Qt::LeftArrow);
    // One of the overlapping buttons: RitFrame reaches down to row 80 and this button starts at
    // row 76. Were the frame made later, it would cover the button's top five rows and take the
    // clicks there.
    FORM_PLACE(RitButton, VfoComboFrame, 265, 76, 31, 21);
    FORM_PLACE(XitButton, VfoComboFrame, 310, 76, 31, 21);
    FORM_PLACE(VfoBToolButton, VfoComboFrame, 355, 76, 31, 21)->setArrowType(Qt::RightArrow);
    FORM_PLACE(VfoBModeLabel, VfoComboFrame, 395, 76, 91, 20)->setAlignment(left);
    FORM_PLACE(VfoBAntLabel, VfoComboFrame, 475, 76, 121, 20)->setAlignment(right);
    // The list creates both labels as it is built, and the loop then gives them the same boxed
    // look.
    for (QLabel *info : {FORM_PLACE(VfoABandInfo, VfoComboFrame, 10, 110, 241, 21),
                         FORM_PLACE(VfoBBandInfo, VfoComboFrame, 355, 110, 241, 21)}) {
        info->setFrameShape(QFrame::Box);
        info->setFrameShadow(QFrame::Plain);
        info->setLineWidth(1);
        info->setAlignment(Qt::AlignCenter);
    }
    FORM_PLACE(SMeter2, VfoComboFrame, 10, 140, 585, 41);
}

void Ui_MainWindow::setupVfoSettings()
{
    // Four columns at x = 0, 80, 165 and 245, the first two for VFO A and the last two for VFO B.
    // Each runs downward from a button to its slider, then a second button and its combo box; the
    // VAC gains sit below in the first and third.
    PANEL(VfoSettings, TopFrame, 1050, 0, 321, 181, Raised);
    FORM_PLACE(VfoABwButton, VfoSettings, 0, 0, 71, 21);
    FORM_PLACE(VfoAGainButton, VfoSettings, 80, 0, 71, 21);
    FORM_PLACE(VfoBBwButton, VfoSettings, 165, 0, 71, 21);
    FORM_PLACE(VfoBGainButton, VfoSettings, 245, 0, 71, 21);
    horizontal(FORM_PLACE(VfoABwSlider, VfoSettings, 0, 30, 71, 21), 0, 100, 10, 5);
    VfoABwSlider->setAutoFillBackground(false);
    VfoABwSlider->setValue(0);
    horizontal(FORM_PLACE(VfoAGainSlider, VfoSettings, 80, 30, 71, 21), 0, 99, 10, 5);
    // While a slider is not held down and tracks, which is Qt's default, setting its position sets
    // its value as well.
    VfoAGainSlider->setSliderPosition(50);
    horizontal(FORM_PLACE(VfoBBwSlider, VfoSettings, 165, 30, 71, 21), 0, 100, 10, 5);
    VfoBBwSlider->setValue(0);
    horizontal(FORM_PLACE(VfoBGainSlider, VfoSettings, 245, 30, 71, 21), 0, 99, 10, 5);
    VfoBGainSlider->setSliderPosition(50);
    FORM_PLACE(VfoAAntennaButton, VfoSettings, 0, 60, 71, 21);
    FORM_PLACE(VfoAAgcButton, VfoSettings, 80, 60, 71, 21);
    FORM_PLACE(VfoBAntennaButton, VfoSettings, 165, 60, 71, 21);
    FORM_PLACE(VfoBAlcButton, VfoSettings, 245, 60, 71, 21);
    // An editable box has a line edit, so it can hold a text that is not among its entries.
    FORM_PLACE(VfoAAntenna, VfoSettings, 0, 90, 71, 21)->setEditable(true);
    FORM_PLACE(VfoAAgc, VfoSettings, 80, 90, 71, 21);
    FORM_PLACE(VfoBAntenna, VfoSettings, 165, 90, 71, 21)->setEditable(true);
    FORM_PLACE(VfoBAlc, VfoSettings, 245, 90, 71, 21);
    // The entries are empty until retranslateUi names them by index. Qt ignores a text set for an
    // entry that does not exist, so this count must match the five names there.
    for (int i = 0; i < 5; ++i) {
        VfoAAgc->addItem(QString());
        VfoBAlc->addItem(QString());
    }
    // Despite their names, this and TxVacGainLabel are buttons: retranslateUi lists them in its
    // button table and not among the labels.
    FORM_PLACE(RxVacGainLabel, VfoSettings, 0, 125, 71, 21);
    FORM_PLACE(TxVacGainLabel, VfoSettings, 165, 125, 71, 21);
    horizontal(FORM_PLACE(RxVacGainSlider, VfoSettings, 0, 160, 71, 21), 0, 100, 10, 5);
    RxVacGainSlider->setAutoFillBackground(false);
    RxVacGainSlider->setValue(0);
    horizontal(FORM_PLACE(TxVacGainSlider, VfoSettings, 165, 160, 71, 21), 0, 100, 10, 5);
    TxVacGainSlider->setAutoFillBackground(false);
    TxVacGainSlider->setValue(0);
}

void Ui_MainWindow::setupSpectrum()
{
    Spectrum = new SpectrumPlot(centralWidget);
    Spectrum->setObjectName("Spectrum");
    Spectrum->setMinimumSize(1370, 120);
    track_mouse(Spectrum);
    Spectrum->setFrameShape(QFrame::StyledPanel);
    Spectrum->setFrameShadow(QFrame::Sunken);
    Spectrum->setLineWidth(1);
    // Both sliders are children of the plot and not in a layout, so they keep these places when
    // the plot is resized. The lower one ends at row 540; a plot less tall than that cuts it off,
    // because Qt clips children to their parent.
    FORM_PLACE(SpectrumSlider, Spectrum, 1350, 10, 21, 280)->setOrientation(Qt::Vertical);
    FORM_PLACE(WaterfallSlider, Spectrum, 1350, 340, 21, 200)->setOrientation(Qt::Vertical);
}

void Ui_MainWindow::setupBottomFrame()
{
    BottomFrame = new QFrame(centralWidget);
    BottomFrame->setObjectName("BottomFrame");
    BottomFrame->setMinimumSize(1370, 169);
    // Set by hand because track_mouse would also let the frame take the keyboard focus, which the
    // next line rules out.
    BottomFrame->setMouseTracking(true);
    BottomFrame->setFocusPolicy(Qt::NoFocus);
    BottomFrame->setFrameShape(QFrame::Box);
    // The three parts are all children of BottomFrame, which must exist first. Their panels lie
    // side by side, the upper row from y = 0 and the lower row, with the keyer, from y = 40.
    setupBottomUpperRow();
    setupBottomLowerRow();
    setupKeyerFrame();
}

void Ui_MainWindow::setupBottomUpperRow()
{
    PANEL(PanZoomFrame, BottomFrame, 0, 0, 711, 41, Raised);
    FORM_PLACE(ZoomButton, PanZoomFrame, 10, 10, 71, 21);
    horizontal(FORM_PLACE(ZoomSlider, PanZoomFrame, 100, 10, 221, 21), 0, 10, 2, 2);
    ZoomSlider->setValue(0);
    FORM_PLACE(PanButton, PanZoomFrame, 340, 10, 71, 21);
    // The range of 0 to 99 with a start of 50 puts the slider in the middle, with about equal room
    // to pan either way.
    horizontal(FORM_PLACE(PanSlider, PanZoomFrame, 430, 10, 191, 21), 0, 99, 1, 10);
    PanSlider->setValue(50);
    FORM_PLACE(CenterButton, PanZoomFrame, 630, 10, 71, 21);

    PANEL(NoiseBlankerFrame, BottomFrame, 720, 0, 371, 41, Raised);
    FORM_PLACE(NR_Button, NoiseBlankerFrame, 10, 10, 51, 21);
    FORM_PLACE(NR2_Button, NoiseBlankerFrame, 70, 10, 51, 21);
    FORM_PLACE(NB1_Button, NoiseBlankerFrame, 130, 10, 51, 21);
    FORM_PLACE(NB2_Button, NoiseBlankerFrame, 190, 10, 51, 21);
    FORM_PLACE(SNB_Button, NoiseBlankerFrame, 250, 10, 51, 21);
    FORM_PLACE(ANF_Button, NoiseBlankerFrame, 310, 10, 51, 21);

    PANEL(MediaFrame, BottomFrame, 1100, 0, 271, 41, Raised);
    FORM_PLACE(RecordButton, MediaFrame, 10, 5, 51, 21);
    FORM_PLACE(RewindButton, MediaFrame, 80, 5, 41, 21)->setArrowType(Qt::LeftArrow);
    FORM_PLACE(PlayButton, MediaFrame, 140, 5, 51, 21);
    FORM_PLACE(ForwardButton, MediaFrame, 210, 5, 41, 21)->setArrowType(Qt::RightArrow);
    FORM_PLACE(RecordingProgress, MediaFrame, 10, 30, 241, 16);
    RecordingProgress->setRange(0, 100);
    RecordingProgress->setValue(24);
    RecordingProgress->setTextVisible(false);
}

void Ui_MainWindow::setupBottomLowerRow()
{
    PANEL(TuneFrame, BottomFrame, 0, 40, 111, 131, Raised);
    FORM_PLACE(TuneButton, TuneFrame, 10, 10, 41, 31);
    FORM_PLACE(MonButton, TuneFrame, 60, 10, 41, 31);
    FORM_PLACE(MoxButton, TuneFrame, 10, 50, 41, 31);
    FORM_PLACE(MuteButton, TuneFrame, 60, 50, 41, 31);
    FORM_PLACE(BIN_Button, TuneFrame, 10, 90, 41, 31);
    FORM_PLACE(VAC_Button, TuneFrame, 60, 90, 41, 31);

    PANEL(BandButtonFrame, BottomFrame, 110, 40, 161, 131, Plain);
    BandButtonFrame->setMinimumSize(0, 50);
    track_mouse(BandButtonFrame);
    // Bank 1 lowest, bank 3 on top: the band switch shows one bank at a time.
    keypad(BandButtonFrame, "B%1_Button", 1,
           {&B1_Button, &B2_Button, &B3_Button, &B4_Button, &B5_Button, &B6_Button,
            &B7_Button, &B8_Button}, kBandCells);
    // The same eight cells as the call before, so B9 lies exactly over B1 and B10 over B2. The
    // first number carries on from the last bank, which keeps the object names unique and equal to
    // the members' names.
    keypad(BandButtonFrame, "B%1_Button", 9,
           {&B9_Button, &B10_Button, &B11_Button, &B12_Button, &B13_Button, &B14_Button,
            &B15_Button, &B16_Button}, kBandCells);
    keypad(BandButtonFrame, "B%1_Button", 17,
           {&B17_Button, &B18_Button, &B19_Button, &B20_Button, &B21_Button, &B22_Button,
            &B23_Button, &B24_Button}, kBandCells);
    // Takes the cell the band list leaves free, so it stays in reach whichever bank is shown.
    FORM_PLACE(BandButton, BandButtonFrame, 110, 90, 41, 31);

    PANEL(BandSelectFrame, BottomFrame, 275, 40, 105, 131, Plain);
    FORM_PLACE(BandUpButton, BandSelectFrame, 30, 10, 41, 31)->setArrowType(Qt::UpArrow);
    FORM_PLACE(MainButton, BandSelectFrame, 0, 50, 41, 31);
    FORM_PLACE(SubButton, BandSelectFrame, 60, 50, 41, 31);
    FORM_PLACE(BandDownButton, BandSelectFrame, 30, 90, 41, 31)->setArrowType(Qt::DownArrow);

    PANEL(ModeFrame, BottomFrame, 380, 40, 211, 131, Plain);
    track_mouse(ModeFrame);
    // These names carry no number, so keypad cannot build them and each member is paired with its
    // name. The cells are still taken in order: LSB goes to (10, 10), and AM, the fifth, starts
    // the second row at (10, 50). A mode added here needs a cell too.
    auto cell = kFourByThreeCells.begin();
    for (auto [member, name] : std::initializer_list<std::pair<QPushButton **, const char *>>{
             {&LSB_Button, "LSB_Button"}, {&USB_Button, "USB_Button"},
             {&CWL_Button, "CWL_Button"}, {&CWH_Button, "CWH_Button"},
             {&AM_Button, "AM_Button"}, {&SAM_Button, "SAM_Button"},
             {&FM_Button, "FM_Button"}, {&WFM_Button, "WFM_Button"},
             {&DSB_Button, "DSB_Button"}, {&DIGL_Button, "DIGL_Button"},
             {&DIGU_Button, "DIGU_Button"}, {&SPEC_Button, "SPEC_Button"}}) {
        form_place(*member, name, ModeFrame, cell->x(), cell->y(), 41, 31);
        ++cell;
    }

    PANEL(FilterFrame, BottomFrame, 590, 40, 211, 131, Plain);
    FilterFrame->setMinimumSize(0, 50);
    track_mouse(FilterFrame);
    // Twelve buttons for exactly twelve cells: F1 to F4 fill the first row and F5 starts the
    // second.
    keypad(FilterFrame, "F%1_Button", 1,
           {&F1_Button, &F2_Button, &F3_Button, &F4_Button, &F5_Button, &F6_Button,
            &F7_Button, &F8_Button, &F9_Button, &F10_Button, &F11_Button, &F12_Button},
           kFourByThreeCells);

    PANEL(VfoModeFrame, BottomFrame, 800, 40, 111, 131, Plain);
    track_mouse(VfoModeFrame);
    FORM_PLACE(SplitButton, VfoModeFrame, 10, 10, 41, 31);
    FORM_PLACE(AEQB_Button, VfoModeFrame, 60, 10, 41, 31);
    FORM_PLACE(AB_Button, VfoModeFrame, 10, 50, 41, 31);
    FORM_PLACE(BA_Button, VfoModeFrame, 60, 50, 41, 31);
    FORM_PLACE(AvgButton, VfoModeFrame, 10, 90, 41, 31);
    FORM_PLACE(PeakButton, VfoModeFrame, 60, 90, 41, 31);

    PANEL(VolFrame, BottomFrame, 910, 40, 181, 131, Plain);
    FORM_PLACE(SquelchButton, VolFrame, 10, 10, 71, 21);
    FORM_PLACE(MicGainButton, VolFrame, 100, 10, 71, 21);
    // The upper end of 100 is what SquelchValueChanged relies on when it divides by 100 to get a
    // level from 0.0 to 1.0.
    horizontal(FORM_PLACE(SquelchSlider, VolFrame, 10, 40, 71, 21), 0, 100, 10, 5);
    SquelchSlider->setValue(0);
    horizontal(FORM_PLACE(MicGainSlider, VolFrame, 100, 40, 71, 21), 0, 99, 10, 5);
    MicGainSlider->setSliderPosition(50);
    FORM_PLACE(VolumeButton, VolFrame, 10, 70, 71, 21);
    FORM_PLACE(MonGainButton, VolFrame, 100, 70, 71, 21);
    horizontal(FORM_PLACE(VolGainSlider, VolFrame, 10, 100, 71, 21), 0, 99, 10, 5);
    VolGainSlider->setSliderPosition(50);
    horizontal(FORM_PLACE(MonGainSlider, VolFrame, 100, 100, 71, 21), 0, 100, 10, 5);
    MonGainSlider->setValue(0);
}

void Ui_MainWindow::setupKeyerFrame()
{
    PANEL(KeyerFrame, BottomFrame, 1100, 40, 271, 131, Plain);
    track_mouse(KeyerFrame);
    FORM_PLACE(CwKeyboardButton, KeyerFrame, 10, 10, 51, 25);
    FORM_PLACE(CwDecoderButton, KeyerFrame, 70, 10, 51, 26);
    FORM_PLACE(CwSpeedLabel, KeyerFrame, 130, 9, 51, 31)->setAlignment(Qt::AlignCenter);
    horizontal(FORM_PLACE(CwSpeedSlider, KeyerFrame, 190, 16, 61, 21), 0, 100, 10, 5);
    CwSpeedSlider->setValue(0);
    FORM_PLACE(BankButton, KeyerFrame, 10, 50, 41, 31);
    FORM_PLACE(RepeatButton, KeyerFrame, 10, 90, 41, 31);
    // Bank 1 below bank 2 in every cell.
    keypad(KeyerFrame, "CW%1_Button", 1,
           {&CW1_Button, &CW2_Button, &CW3_Button, &CW4_Button, &CW5_Button, &CW6_Button,
            &CW7_Button, &CW8_Button}, kCwCells);
    // CW9 covers CW1, CW10 covers CW2 and so on. SetKeyerBank hides one of the two banks; until it
    // has run, the second lies on top and takes the clicks.
    keypad(KeyerFrame, "CW%1_Button", 9,
           {&CW9_Button, &CW10_Button, &CW11_Button, &CW12_Button, &CW13_Button,
            &CW14_Button, &CW15_Button, &CW16_Button}, kCwCells);
}

// Sets texts only, so it can be run again after a change of language. It then also puts labels
// that show state back to their start texts, such as VfoAModeLabel to "CW", and whoever calls it
// has to refresh them.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(tr("Zephany SDR"));
    actionDigio->setText(tr("DigIO"));
    actionCat->setText(tr("CAT"));
    actionSetup->setText(tr("DSP"));
    actionNB->setText(tr("NB"));
    actionAbout->setText(tr("About"));

    // The base class pointer lets push buttons and tool buttons share one table. The entries with
    // "..." were given an arrow when placed, and in Qt's default icon-only style a tool button
    // shows the arrow instead of the text.
    const std::pair<QAbstractButton *, const char *> buttons[] = {
        {RunButton, ""}, {Rx2Button, "RX2"}, {DiversityButton, "DIV"},
        {VfoAButton, "RX"}, {VfoBButton, "TX"}, {ClrButton, "CLR"},
        {VfoAToolButton, "..."}, {RitButton, "RIT"}, {XitButton, "XIT"},
        {VfoBToolButton, "..."},
        {VfoABwButton, "RX BW"}, {VfoAGainButton, "RX GAIN"}, {VfoBBwButton, "TX BW"},
        {VfoBGainButton, "TX GAIN"}, {VfoAAntennaButton, "RX ANT"}, {VfoAAgcButton, "RX AGC"},
        {VfoBAntennaButton, "TX ANT"}, {VfoBAlcButton, "TX ALC"},
        {RxVacGainLabel, "RX VAC"}, {TxVacGainLabel, "TX VAC"},
        {ZoomButton, "ZOOM"}, {PanButton, "PAN"}, {CenterButton, "CENTER"},
        {NR_Button, "NR"}, {NR2_Button, "NR2"}, {NB1_Button, "NB1"}, {NB2_Button, "NB2"},
        {SNB_Button, "SNB"}, {ANF_Button, "ANF"},
        {RecordButton, "REC"}, {RewindButton, "..."}, {PlayButton, "PLAY"},
        {ForwardButton, "..."},
        {TuneButton, "TUN"}, {MonButton, "MON"}, {MoxButton, "MOX"}, {MuteButton, "MUT"},
        {BIN_Button, "BIN"}, {VAC_Button, "VAC"},
        {B1_Button, "160"}, {B2_Button, "80"}, {B3_Button, "60"}, {B4_Button, "40"},
        {B5_Button, "30"}, {B6_Button, "20"}, {B7_Button, "17"}, {B8_Button, "15"},
        {B9_Button, "10"}, {B10_Button, "6"}, {B11_Button, "144"}, {B12_Button, "222"},
        {B13_Button, "432"}, {B14_Button, "900"}, {B15_Button, "1296"}, {B16_Button, "2304"},
        {B17_Button, "WWV"}, {B18_Button, "WWV"}, {B19_Button, "WWV"}, {B20_Button, "BFM"},
        {B21_Button, "ADSB"}, {B22_Button, "EMG"}, {B23_Button, "H2"}, {B24_Button, "GEN"},
        {BandButton, "BAND"},
        {BandUpButton, "..."}, {MainButton, "MAIN"}, {SubButton, "SUB"},
        {BandDownButton, "..."},
        {LSB_Button, "LSB"}, {USB_Button, "USB"}, {CWL_Button, "CWL"}, {CWH_Button, "CWH"},
        {AM_Button, "AM"}, {SAM_Button, "SAM"}, {FM_Button, "FM"}, {WFM_Button, "WFM"},
        {DSB_Button, "DSB"}, {DIGL_Button, "DIGL"}, {DIGU_Button, "DIGU"},
        {SPEC_Button, "SPEC"},
        {F1_Button, "1.1K"}, {F2_Button, "800"}, {F3_Button, "750"}, {F4_Button, "600"},
        {F5_Button, "500"}, {F6_Button, "400"}, {F7_Button, "250"}, {F8_Button, "100"},
        {F9_Button, "50"}, {F10_Button, "25"}, {F11_Button, "VAR1"}, {F12_Button, "VAR2"},
        {SplitButton, "SPLT"}, {AEQB_Button, "A = B"}, {AB_Button, "A < B"},
        {BA_Button, "B < A"}, {AvgButton, "AVG"}, {PeakButton, "PEAK"},
        {SquelchButton, "SQUELCH"}, {MicGainButton, "MIC GAIN"}, {VolumeButton, "VOLUME"},
        {MonGainButton, "MON GAIN"},
        {CwKeyboardButton, ""}, {CwDecoderButton, ""}, {BankButton, "BANK"},
        {RepeatButton, "RPT"},
        {CW1_Button, ""}, {CW2_Button, ""}, {CW3_Button, ""}, {CW4_Button, ""},
        {CW5_Button, ""}, {CW6_Button, ""}, {CW7_Button, ""}, {CW8_Button, ""},
        {CW9_Button, ""}, {CW10_Button, ""}, {CW11_Button, ""}, {CW12_Button, ""},
        {CW13_Button, ""}, {CW14_Button, ""}, {CW15_Button, ""}, {CW16_Button, ""},
    };
    // No pointer is tested for null, so a button must have been created before it may be listed in
    // the table.
    for (const auto &[button, text] : buttons)
        button->setText(tr(text));

    const std::pair<QLabel *, const char *> labels[] = {
        {SMeter1, ""}, {VfoAAgcLabel, "AGC FAST"}, {VfoAAttributes, ""}, {VfoMode, ""},
        {VfoBAttributes, ""}, {VfoBAlcLabel, "ALC Normal"}, {VfoAModeLabel, "CW"},
        {VfoAAntLabel, "ANT LNA-L"}, {VfoBModeLabel, "FM"}, {VfoBAntLabel, "ANT BAND-1"},
        {VfoABandInfo, ""}, {VfoBBandInfo, ""}, {SMeter2, ""}, {CwSpeedLabel, ""},
    };
    for (const auto &[label, text] : labels)
        label->setText(tr(text));

    // The AGC mode codes in order.
    const char *const agc_modes[] = {"Off", "Long", "Slow", "Medium", "Fast"};
    // The position is the code: 0 is "Off" and 4 is "Fast" in both boxes. Reordering the names
    // would change what a chosen index means without any error.
    for (int i = 0; i < 5; ++i) {
        VfoAAgc->setItemText(i, tr(agc_modes[i]));
        VfoBAlc->setItemText(i, tr(agc_modes[i]));
    }
}
