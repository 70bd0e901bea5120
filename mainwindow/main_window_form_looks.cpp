// Palettes, fonts and size policies of the front panel's form.
#include "core/form_font.h"
#include "mainwindow/form_palettes.h"
#include "mainwindow/main_window_form.h"


namespace {

using R = QPalette::ColorRole;

// fromRgb ignores the alpha byte and makes the colour opaque, so six-digit values work: 0x1e1b2a
// has alpha 0 in its top byte but still gives a solid colour.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// The list holds QWidget pointers so that one call can mix frames, buttons and the menu bar. Each
// pointer is dereferenced, so none may be null.
void set_palette(const QPalette &palette, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets)
        widget->setPalette(palette);
}

}  // namespace

// Sets the window and the frames first, then the gray default on the push buttons, then the
// exceptions. Needs the finished widget tree, because the default is spread by searching the
// children of centralWidget.
void Ui_MainWindow::applyPalettes(QMainWindow *MainWindow)
{
    MainWindow->setPalette(form_palette({{R::Window, rgb(0x1e1b2a)}, {R::WindowText, rgb(0x000000)},
                                         {R::Text, rgb(0x000000)}, {R::ButtonText, rgb(0xffff00)},
                                         {R::Base, rgb(0xffffff)}, {R::Midlight, rgb(0x00557f)}}));
    TopFrame->setPalette(form_palette({{R::Window, rgb(0x555500)}, {R::WindowText, rgb(0xffffff)},
                                       {R::Button, rgb(0xffff00)}, {R::Text, rgb(0x00007f)},
                                       {R::ButtonText, rgb(0x00007f)}, {R::Base, rgb(0xffffff)}}));
    set_palette(form_palette({{R::Window, rgb(0x550000)}, {R::WindowText, rgb(0xffffff)},
                              {R::Button, rgb(0xffffff)}, {R::ButtonText, rgb(0x00007f)},
                              {R::Base, rgb(0xffffff)}}),
                {BandButtonFrame, ModeFrame, FilterFrame, VfoModeFrame, KeyerFrame});
    set_palette(form_palette({{R::Window, rgb(0x000000)}, {R::WindowText, rgb(0xffffff)},
                              {R::Text, rgb(0x000000)}, {R::ButtonText, rgb(0x000000)},
                              {R::Base, rgb(0xffffff)}, {R::Shadow, rgb(0x000000)},
                              {R::ToolTipText, rgb(0x000000)}},
                             DisabledTexts::Brown),
                {VfoAFrequency, VfoBFrequency, RitFrequency});
    set_palette(form_palette({{R::WindowText, rgb(0xffff00)}, {R::ButtonText, rgb(0x550000)}}),
                {VfoAFrame, RitFrame});
    VfoBFrame->setPalette(form_palette({{R::WindowText, rgb(0xffff00)}, {R::Text, rgb(0xffffff)}}));
    set_palette(form_palette({{R::Window, rgb(0xaa0000)}, {R::WindowText, rgb(0xffffff)},
                              {R::Text, rgb(0xffffff)}, {R::Base, rgb(0xffffff)},
                              {R::ToolTipText, rgb(0xaa0000)}}),
                {VfoABandInfo, VfoBBandInfo});

    // Every push button of the panels outside the receive and transmit
    // settings has the gray button palette unless it has one of its own.
    const QPalette button = form_palette({{R::Button, rgb(0xb5b5b5)}, {R::Text, rgb(0x000000)},
                                          {R::ButtonText, rgb(0x000000)}});
    // Each button listed here gets its palette further down. One added here without such a call
    // would be left with no palette from this function.
    const std::initializer_list<QPushButton *> own_palette = {
        VfoBButton, RunButton, DiversityButton, Rx2Button, MicGainButton,
        ZoomButton, PanButton, CenterButton};
    // findChildren searches all levels below centralWidget, so buttons deep inside nested frames
    // are reached too.
    for (QPushButton *push : centralWidget->findChildren<QPushButton *>()) {
        // Only the direct parent is compared, so a button in a frame nested inside VfoSettings
        // would still turn gray. For ZoomButton, std::find stops at its entry instead of end(), so
        // the button is skipped.
        if (push->parentWidget() != VfoSettings
            && std::find(own_palette.begin(), own_palette.end(), push) == own_palette.end())
            push->setPalette(button);
    }
    // Differs from the common button palette only in the Text role, white instead of black.
    VfoBButton->setPalette(form_palette({{R::Button, rgb(0xb5b5b5)}, {R::Text, rgb(0xffffff)},
                                         {R::ButtonText, rgb(0x000000)}}));
    RunButton->setPalette(form_palette({{R::Button, rgb(0xb5b5b5)}}));
    // The menu bar can share this call although it is missing from own_palette: it is no push
    // button, so the loop never meets it.
    set_palette(form_palette({{R::ButtonText, rgb(0x000000)}}),
                {DiversityButton, Rx2Button, MicGainButton, ZoomButton, PanButton, CenterButton,
                 menuBar});
    set_palette(form_palette({{R::ButtonText, rgb(0xff0000)}}), {BandUpButton, BandDownButton});
    set_palette(form_palette({{R::ButtonText, rgb(0xff0000)}}, DisabledTexts::NotSet),
                {RewindButton, ForwardButton});
    set_palette(form_palette({{R::Highlight, rgb(0x55aa00)}, {R::Link, rgb(0x00aa00)}}),
                {VfoABwSlider, RxVacGainSlider, TxVacGainSlider});
    VfoAGainSlider->setPalette(form_palette({{R::Highlight, rgb(0x55aa00)}}));
    set_palette(form_palette({{R::Text, rgb(0x000000)}}), {VfoAAgc, VfoBAntenna, VfoBAlc});
    RecordingProgress->setPalette(form_palette({{R::WindowText, rgb(0xffffff)}}));
    statusBar->setPalette(form_palette({{R::WindowText, rgb(0xffff00)}, {R::Text, rgb(0xffff00)}}));
    // A default-constructed palette sets no roles, so the plot falls back to inherited colours.
    Spectrum->setPalette(QPalette());
}

void Ui_MainWindow::applyFonts()
{
    const QFont nine = form_font(9);
    // Of these four only CwDecoderButton is given a font below; the other three leave this
    // function with the font they had.
    const std::initializer_list<QPushButton *> own_font = {VfoAButton, VfoBButton, RunButton,
                                                           CwDecoderButton};
    for (QPushButton *push : centralWidget->findChildren<QPushButton *>()) {
        if (push->parentWidget() != VfoSettings
            && std::find(own_font.begin(), own_font.end(), push) == own_font.end())
            push->setFont(nine);
    }
    // Unlike the button loop, this one has no parent test, so labels inside VfoSettings are
    // included.
    for (QLabel *label : centralWidget->findChildren<QLabel *>())
        if (label != SMeter1 && label != SMeter2)
            label->setFont(nine);
    // Tool buttons and the menu bar are not matched by the two searches above, so they are set by
    // name.
    BandUpButton->setFont(nine);
    BandDownButton->setFont(nine);
    menuBar->setFont(nine);
    CwDecoderButton->setFont(form_font(7));
    RecordingProgress->setFont(form_font(8));
    Spectrum->setFont(form_font(6));
}

void Ui_MainWindow::applySizePolicies()
{
    for (QPushButton *push : centralWidget->findChildren<QPushButton *>()) {
        // The two named buttons keep the policy they already have, as do the buttons directly in
        // VfoSettings.
        if (push->parentWidget() != VfoSettings && push != VfoBButton && push != MicGainButton)
            push->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The element type is spelled out because sliders and frames have different pointer types,
    // from which no common list type can be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ZoomSlider, PanSlider, BandButtonFrame, BandSelectFrame, ModeFrame, FilterFrame,
             VfoModeFrame, VolFrame, KeyerFrame})
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // In a shared vertical layout, spare height goes to the plot: its vertical policy is
    // Expanding, while the top frame is Minimum and the bottom frame Fixed.
    TopFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    Spectrum->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    BottomFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}
