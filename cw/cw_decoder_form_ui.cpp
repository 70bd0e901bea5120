/*
 * Builds the window's widgets from the table kRows and points the form's members at them. setupUi
 * makes each row's widget under its parent, names and places it, then looks every member up by
 * that name, and retranslateUi fills in the texts by the same names. The object name is therefore
 * the link between table, members and texts, and the order of the rows matters because frames must
 * exist before their contents. The looks helpers set colours, fonts and borders for each kind of
 * widget.
 */
#include "cw/cw_decoder_form_ui.h"

#include "core/form_font.h"
#include "core/paste_guard.h"
#include "cw/cw_spectrum_plot.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPalette>

#include <iterator>

namespace {

enum class Kind { Frame, Caption, Value, Title, Slider, Plot, Text, Button };
// The values index the parents array in setupUi: 0 is the form itself, 1 the first frame in the
// table, 2 the second. Left unscoped so that they convert to int.
enum Parent { Window, Stats, Config };

// Positions are relative to the parent widget: AgcButton at 5, 60 inside StatsFrame, itself at 5,
// 0, lands at 10, 60 in the window.
struct FormRow {
    // Must be spelled exactly like the member of Ui_CwDecoderForm, since BIND searches for the
    // member's own name.
    const char *name;
    Kind kind;
    Parent parent;
    int x, y, w, h;
    // Null means retranslateUi leaves the widget alone; rows with a text must be push buttons or
    // labels, the two types it can fill.
    const char *text;  // translated in the form's context
};

// In the order of the form's members.
constexpr FormRow kRows[] = {
    {"StatsFrame", Kind::Frame, Window, 5, 0, 241, 151, nullptr},
    {"WpmButton", Kind::Caption, Stats, 5, 30, 51, 21, "WPM"},
    {"AgcButton", Kind::Caption, Stats, 5, 60, 51, 21, "AGC"},
    {"DitButton", Kind::Caption, Stats, 5, 90, 51, 21, "DIT"},
    {"PeakButton", Kind::Caption, Stats, 125, 30, 51, 21, "PEAK"},
    {"AvgButton", Kind::Caption, Stats, 125, 60, 51, 21, "AVG"},
    {"ThresholdButton", Kind::Caption, Stats, 125, 90, 51, 21, "THRES"},
    {"WpmValue", Kind::Value, Stats, 65, 30, 51, 21, ""},
    {"AgcValue", Kind::Value, Stats, 65, 60, 51, 21, ""},
    {"DitValue", Kind::Value, Stats, 65, 90, 51, 21, ""},
    {"PeakValue", Kind::Value, Stats, 185, 30, 51, 21, ""},
    {"AvgValue", Kind::Value, Stats, 185, 60, 51, 21, ""},
    {"ThresholdValue", Kind::Value, Stats, 185, 90, 51, 21, ""},
    {"DahButton", Kind::Caption, Stats, 5, 120, 51, 21, "DAH"},
    {"DahValue", Kind::Value, Stats, 65, 120, 51, 21, ""},
    {"StatisticsLabel", Kind::Title, Stats, 0, 0, 241, 21, "DECODER STATISTICS"},
    {"FreqButton", Kind::Caption, Stats, 125, 120, 51, 21, "FREQ"},
    {"PeakFreqValue", Kind::Value, Stats, 185, 120, 51, 21, ""},
    {"ConfigurationFrame", Kind::Frame, Window, 245, 0, 321, 141, nullptr},
    {"ToneButton", Kind::Caption, Config, 10, 30, 61, 21, "TONE"},
    {"BandwidthButton", Kind::Caption, Config, 90, 30, 61, 21, "BW"},
    {"SpeedButton", Kind::Caption, Config, 170, 30, 61, 21, "SPEED"},
    {"RangeButton", Kind::Caption, Config, 250, 30, 61, 21, "RANGE"},
    {"AudioFrequency", Kind::Value, Config, 10, 90, 61, 21, ""},
    {"AudioBandwidth", Kind::Value, Config, 90, 90, 61, 21, ""},
    {"CwSpeed", Kind::Value, Config, 170, 90, 61, 21, ""},
    {"SpeedRange", Kind::Value, Config, 250, 90, 61, 21, ""},
    {"ConfigurationLabel", Kind::Title, Config, 10, 0, 271, 21, "CONFIGURATION"},
    {"ToneSlider", Kind::Slider, Config, 10, 60, 61, 22, nullptr},
    {"BandwidthSlider", Kind::Slider, Config, 90, 60, 61, 22, nullptr},
    {"SpeedSlider", Kind::Slider, Config, 170, 60, 61, 22, nullptr},
    {"RangeSlider", Kind::Slider, Config, 250, 60, 61, 22, nullptr},
    {"CwSpectrum", Kind::Plot, Window, 5, 150, 551, 251, nullptr},
    {"CwText", Kind::Text, Window, 5, 400, 551, 141, nullptr},
    {"ClearButton", Kind::Button, Window, 250, 550, 61, 21, "CLEAR"},
};

// Active and Inactive get the same colour, so the window looks the same when it loses focus.
void set_colour(QPalette &palette, QPalette::ColorRole role, const QColor &active,
                const QColor &disabled)
{
    palette.setColor(QPalette::Active, role, active);
    palette.setColor(QPalette::Inactive, role, active);
    palette.setColor(QPalette::Disabled, role, disabled);
}

void block_looks(QFrame *frame)
{
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    QPalette palette = frame->palette();
    set_colour(palette, QPalette::WindowText, Qt::white, QColor(190, 190, 190));
    set_colour(palette, QPalette::Text, Qt::white, QColor(120, 120, 120));
    set_colour(palette, QPalette::Base, Qt::black, QColor(240, 240, 240));
    set_colour(palette, QPalette::PlaceholderText, QColor(255, 255, 255, 128), QColor(0, 0, 0, 128));
    frame->setPalette(palette);
}

// Serves the captions and the CLEAR button alike. CwDecoderForm's constructor later puts style
// sheets on the captions, so these colours matter mostly for CLEAR.
void caption_looks(QPushButton *button)
{
    button->setFont(form_font(9));
    QPalette palette = button->palette();
    set_colour(palette, QPalette::Button, QColor(181, 181, 181), QColor(181, 181, 181));
    set_colour(palette, QPalette::Text, Qt::black, QColor(190, 190, 190));
    set_colour(palette, QPalette::ButtonText, Qt::black, QColor(190, 190, 190));
    button->setPalette(palette);
}

void label_looks(QLabel *label, bool title)
{
    QPalette palette = label->palette();
    set_colour(palette, QPalette::WindowText, Qt::white, QColor(190, 190, 190));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    // Titles get a larger font and no border; value labels keep the font they inherit and are
    // boxed.
    if (title) {
        label->setFont(form_font(10));
        label->setFrameShape(QFrame::NoFrame);
    } else {
        label->setFrameShape(QFrame::Box);
    }
}

void plot_looks(CwSpectrumPlot *plot)
{
    plot->setMinimumSize(500, 100);
    plot->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    plot->setFont(form_font(6));
    // With tracking on, the plot receives mouse moves even while no button is held down.
    plot->setMouseTracking(true);
    plot->setFocusPolicy(Qt::StrongFocus);
    plot->setFrameShape(QFrame::Box);
    plot->setFrameShadow(QFrame::Sunken);
    plot->setLineWidth(1);
    QPalette palette = plot->palette();
    set_colour(palette, QPalette::WindowText, Qt::white, Qt::white);
    plot->setPalette(palette);
}

// Creates the widget for a row with its kind's looks but without name, place or text, which
// setupUi and retranslateUi add. The Qt parent owns the result and deletes it.
QWidget *make(const FormRow &row, QWidget *parent)
{
    switch (row.kind) {
    case Kind::Frame: {
        auto *frame = new QFrame(parent);
        block_looks(frame);
        return frame;
    }
    case Kind::Caption:
    case Kind::Button: {
        auto *button = new QPushButton(parent);
        caption_looks(button);
        return button;
    }
    case Kind::Value:
    case Kind::Title: {
        auto *label = new QLabel(parent);
        label_looks(label, row.kind == Kind::Title);
        return label;
    }
    case Kind::Slider: {
        auto *slider = new QSlider(parent);
        slider->setOrientation(Qt::Horizontal);
        return slider;
    }
    case Kind::Plot: {
        auto *plot = new CwSpectrumPlot(parent);
        plot_looks(plot);
        return plot;
    }
    case Kind::Text: {
        auto *text = new PasteGuarded<QPlainTextEdit>(parent);
        text->setCenterOnScroll(true);
        return text;
    }
    }
    // Reached only if a Kind has no case above. setupUi uses the result unchecked, so a new Kind
    // needs its own case.
    return nullptr;
}

// T comes from the member's type, and findChild also searches inside the frames and accepts
// subclasses, so CwText finds its PasteGuarded editor. A wrong name or type still compiles but
// leaves the member null.
template <class T>
void bind(T *&member, QWidget *form, const char *name)
{
    member = form->findChild<T *>(QString::fromLatin1(name));
}
// Turns the member into both the pointer to set and the name to find, so the two cannot differ. It
// needs a variable called form in scope.
#define BIND(member) bind(member, form, #member)

}  // namespace

void Ui_CwDecoderForm::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName("CwDecoderForm");
    form->resize(563, 581);
    form->setFont(form_font(9));
    QPalette palette = form->palette();
    set_colour(palette, QPalette::Window, Qt::black, Qt::black);
    set_colour(palette, QPalette::Base, Qt::white, Qt::black);
    form->setPalette(palette);

    // The two frame entries are filled in as the loop meets the frames. A row placed before its
    // frame would get a null parent and become a separate top-level widget.
    QWidget *parents[3] = {form, nullptr, nullptr};
    for (const FormRow &row : kRows) {
        QWidget *widget = make(row, parents[row.parent]);
        widget->setObjectName(QString::fromLatin1(row.name));
        widget->setGeometry(row.x, row.y, row.w, row.h);
        // StatsFrame comes first, finds the Stats entry null and takes it; ConfigurationFrame then
        // finds it set and goes to Config. Swapping the two rows would swap the parents of all
        // their contents, and a third frame would replace Config.
        if (row.kind == Kind::Frame)
            parents[parents[Stats] ? Config : Stats] = widget;
    }
    BIND(StatsFrame); BIND(WpmButton); BIND(AgcButton); BIND(DitButton); BIND(PeakButton);
    BIND(AvgButton); BIND(ThresholdButton); BIND(WpmValue); BIND(AgcValue); BIND(DitValue);
    BIND(PeakValue); BIND(AvgValue); BIND(ThresholdValue); BIND(DahButton); BIND(DahValue);
    BIND(StatisticsLabel); BIND(FreqButton); BIND(PeakFreqValue); BIND(ConfigurationFrame);
    BIND(ToneButton); BIND(BandwidthButton); BIND(SpeedButton); BIND(RangeButton);
    BIND(AudioFrequency); BIND(AudioBandwidth); BIND(CwSpeed); BIND(SpeedRange);
    BIND(ConfigurationLabel); BIND(ToneSlider); BIND(BandwidthSlider); BIND(SpeedSlider);
    BIND(RangeSlider); BIND(CwSpectrum); BIND(CwText); BIND(ClearButton);

    retranslateUi(form);
    // Matches slots to widgets by object name, so it has to follow the loop that sets the names.
    QMetaObject::connectSlotsByName(form);
}

// Changes only the title and texts, never the widgets themselves, so it can be called again after
// setupUi, for example when the language changes.
void Ui_CwDecoderForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("CwDecoderForm", "CW Decoder"));
    for (const FormRow &row : kRows) {
        if (!row.text)
            continue;
        const QString text = QCoreApplication::translate("CwDecoderForm", row.text);
        // Searched as a plain QWidget because the row may be a button or a label; the casts below
        // then pick the right setText.
        QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(row.name));
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
    }
}
