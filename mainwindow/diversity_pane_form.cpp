/*
 * Builds the pane's widgets at fixed pixel positions and colours them. setupUi sets the pane's own
 * font and palette, then has FORM_PLACE create each child and store it in its member, and last
 * walks those members to colour their text, so the colour loops must stay after the creation.
 * caption and reference hand back the widget they were given, which lets creation and set-up chain
 * in one statement.
 */
#include "mainwindow/diversity_pane_form.h"

#include "core/form_font.h"
#include "mainwindow/form_place.h"

#include <QPalette>

namespace {

// Text in one colour, another when disabled.
void text_colours(QWidget *widget, const QColor &text, const QColor &disabled)
{
    // Works on a copy of the widget's current palette, so roles other than the two text ones keep
    // their colours.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    widget->setPalette(palette);
}

QLabel *caption(QLabel *label, const char *text)
{
    label->setAlignment(Qt::AlignCenter);
    label->setText(QString::fromLatin1(text));
    return label;
}

QCheckBox *reference(QCheckBox *box, const char *text)
{
    box->setFont(form_font(10));
    box->setText(QString::fromLatin1(text));
    return box;
}

}  // namespace

void Ui_DiversityClass::setupUi(QWidget *pane)
{
    pane->setObjectName("DiversityClass");
    pane->resize(320, 420);
    pane->setFont(form_font(9));
    pane->setWindowTitle("Diversity Pane");
    const QColor slate(83, 96, 111);
    QPalette palette = pane->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, slate);
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Base, Qt::white);
    // A disabled field takes the pane's own background in place of the white fill.
    palette.setColor(QPalette::Disabled, QPalette::Base, slate);
    pane->setPalette(palette);

    FORM_PLACE(DialFrame, pane, 0, 0, 321, 321);
    DialFrame->setFrameShape(QFrame::StyledPanel);
    DialFrame->setFrameShadow(QFrame::Plain);
    FORM_PLACE(GainSlider, pane, 10, 330, 171, 22)->setOrientation(Qt::Horizontal);
    FORM_PLACE(PhaseSlider, pane, 10, 360, 171, 22)->setOrientation(Qt::Horizontal);
    caption(FORM_PLACE(GainLabel, pane, 190, 330, 41, 21), "GAIN");
    caption(FORM_PLACE(PhaseLabel, pane, 190, 360, 41, 21), "PHASE");
    caption(FORM_PLACE(GainValue, pane, 240, 330, 71, 21), "")->setFrameShape(QFrame::Box);
    caption(FORM_PLACE(PhaseValue, pane, 240, 360, 71, 21), "")->setFrameShape(QFrame::Box);
    caption(FORM_PLACE(RefLabel, pane, 10, 390, 71, 21), "REFERENCE");
    reference(FORM_PLACE(Rx1Select, pane, 100, 390, 51, 21), "Rx1");
    reference(FORM_PLACE(Rx2Select, pane, 155, 390, 51, 21), "Rx2");

    // The casts give the braced list one element type, since it mixes labels and check boxes. The
    // members point nowhere useful until the FORM_PLACE lines above have run.
    for (QWidget *w : {static_cast<QWidget *>(GainLabel), static_cast<QWidget *>(PhaseLabel),
                       static_cast<QWidget *>(RefLabel), static_cast<QWidget *>(Rx1Select),
                       static_cast<QWidget *>(Rx2Select)})
        text_colours(w, QColor(120, 255, 120), QColor(170, 170, 170));
    for (QLabel *value : {GainValue, PhaseValue})
        text_colours(value, Qt::white, QColor(190, 190, 190));
}
