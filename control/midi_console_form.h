// The form of the MIDI console window: a picture of the DJ2GO2 controller
// built from plain widgets at fixed positions, and the text pane.
#pragma once

#include "core/form_font.h"
#include "core/paste_guard.h"

#include <QCoreApplication>
#include <QDial>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

// Lays out the console's widgets at fixed pixel positions in setupUi and gives them their texts in
// retranslateUi. Three frames stand side by side with the text pane to their right, and the static
// helpers at the end each create one kind of widget with its shared settings. The pointers do not
// own the widgets: each widget has a Qt parent that deletes it, so deleting this object leaves the
// window's children in place. No signal is connected here.
class Ui_MidiConsole {
public:
    // None of these pointers has an initial value, so they may be used only after setupUi has run.
    QFrame *Deck1Frame;
    QLabel *Deck1DeviceLabel;
    QDial *Deck1JogWheelDial;
    QSlider *Deck1PitchFaderSlider;
    QPushButton *Deck1SyncButton;
    QPushButton *Deck1CueButton;
    QPushButton *Deck1PflButton;
    QDial *MasterGainDial;
    QDial *Deck1PreGainDial;
    QPushButton *Deck1Button1;
    QPushButton *Deck1Button3;
    QPushButton *Deck1Button2;
    QPushButton *Deck1Button4;
    QLabel *Deck1Label;
    QToolButton *Deck1PlayButton;
    QFrame *CenterFrame;
    QSlider *CrossFaderSlider;
    QLabel *ManufacturerLabel;
    QPushButton *Load1Button;
    QDial *BrowserDial;
    QPushButton *Load2Button;
    QPushButton *CueLED;
    QPushButton *AutoLED;
    QPushButton *ManButton;
    QPushButton *SamplerLED;
    QPushButton *PadModeButton;
    QFrame *Deck2Frame;
    QDial *Deck2PreGainDial;
    QDial *Deck2CueGainDial;
    QDial *Deck2JogWheelDial;
    QSlider *Deck2PitchFaderSlider;
    QPushButton *Deck2PflButton;
    QPushButton *Deck2SyncButton;
    QPushButton *Deck2CueButton;
    QToolButton *Deck2PlayButton;
    QLabel *Deck2DeviceLabel;
    QLabel *Deck2Label;
    QPushButton *Deck2Button1;
    QPushButton *Deck2Button4;
    QPushButton *Deck2Button2;
    QPushButton *Deck2Button3;
    QPlainTextEdit *midiInputText;

    // Meant to run once per window: a second call would create a second set of children and leave
    // the pointers on the new ones. Frames come before the widgets inside them, because each
    // helper needs its parent.
    void setupUi(QWidget *MidiConsole)
    {
        // A name the caller has already given the window is kept.
        if (MidiConsole->objectName().isEmpty())
            MidiConsole->setObjectName("MidiConsole");
        // The text pane ends at x = 1020 + 351 = 1371 and y = 10 + 231 = 241, so this size leaves
        // a margin of 9 and 8 pixels. Nothing is in a layout, so a resized window does not move or
        // stretch its widgets.
        MidiConsole->resize(1380, 249);
        // Child widgets inherit this font unless they set their own, as the labels do.
        MidiConsole->setFont(form_font(9));

        // The frames and the pane are spaced 9 pixels apart: 10 + 381 = 391 to 400, 400 + 221 =
        // 621 to 630, and 630 + 381 = 1011 to 1020. A change of one width means moving everything
        // to its right.
        Deck1Frame = frame(MidiConsole, "Deck1Frame", 10);
        // Positions inside a frame count from the frame's corner: (20, 0) here is (30, 10) in the
        // window.
        Deck1DeviceLabel = label(Deck1Frame, "Deck1DeviceLabel", 12, QRect(20, 0, 81, 31));
        Deck1JogWheelDial = dial(Deck1Frame, "Deck1JogWheelDial", 60, true, QRect(90, 20, 151, 151));
        Deck1PitchFaderSlider = fader(Deck1Frame, "Deck1PitchFaderSlider", QRect(10, 40, 61, 131));
        Deck1SyncButton = button(Deck1Frame, "Deck1SyncButton", QRect(20, 190, 61, 31));
        Deck1CueButton = button(Deck1Frame, "Deck1CueButton", QRect(100, 190, 61, 31));
        Deck1PflButton = button(Deck1Frame, "Deck1PflButton", QRect(270, 90, 31, 31));
        // This dial is a child of the first deck's frame, not of the centre one, so it moves and
        // hides with that deck.
        MasterGainDial = dial(Deck1Frame, "MasterGainDial", 127, false, QRect(265, 20, 41, 41));
        Deck1PreGainDial = dial(Deck1Frame, "Deck1PreGainDial", 127, false, QRect(330, 20, 41, 41));
        Deck1Button1 = button(Deck1Frame, "Deck1Button1", QRect(260, 140, 51, 31));
        Deck1Button3 = button(Deck1Frame, "Deck1Button3", QRect(260, 190, 51, 31));
        Deck1Button2 = button(Deck1Frame, "Deck1Button2", QRect(320, 140, 51, 31));
        Deck1Button4 = button(Deck1Frame, "Deck1Button4", QRect(320, 190, 51, 31));
        Deck1Label = label(Deck1Frame, "Deck1Label", 12, QRect(328, 90, 41, 31));
        Deck1PlayButton = play(Deck1Frame, "Deck1PlayButton", QRect(180, 190, 61, 31));

        CenterFrame = frame(MidiConsole, "CenterFrame", 400, 221);
        // Built by hand because fader() makes a vertical slider with tick marks. No maximum is
        // set, so this one keeps Qt's default range of 0 to 99, unlike the faders' 0 to 127.
        CrossFaderSlider = new QSlider(CenterFrame);
        CrossFaderSlider->setObjectName("CrossFaderSlider");
        CrossFaderSlider->setGeometry(QRect(10, 190, 201, 31));
        CrossFaderSlider->setOrientation(Qt::Horizontal);
        ManufacturerLabel = label(CenterFrame, "ManufacturerLabel", 13, QRect(20, 80, 191, 21));
        Load1Button = button(CenterFrame, "Load1Button", QRect(10, 25, 41, 31));
        BrowserDial = dial(CenterFrame, "BrowserDial", 60, true, QRect(80, 10, 61, 61));
        Load2Button = button(CenterFrame, "Load2Button", QRect(170, 25, 41, 31));
        CueLED = button(CenterFrame, "CueLED", QRect(20, 160, 31, 20));
        AutoLED = button(CenterFrame, "AutoLED", QRect(70, 160, 31, 20));
        ManButton = button(CenterFrame, "ManButton", QRect(120, 160, 31, 20));
        SamplerLED = button(CenterFrame, "SamplerLED", QRect(170, 160, 31, 20));
        PadModeButton = button(CenterFrame, "PadModeButton", QRect(60, 115, 101, 31));

        Deck2Frame = frame(MidiConsole, "Deck2Frame", 630);
        Deck2PreGainDial = dial(Deck2Frame, "Deck2PreGainDial", 127, false, QRect(10, 20, 41, 41));
        Deck2CueGainDial = dial(Deck2Frame, "Deck2CueGainDial", 127, false, QRect(75, 20, 41, 41));
        Deck2JogWheelDial = dial(Deck2Frame, "Deck2JogWheelDial", 60, true, QRect(140, 20, 151, 151));
        Deck2PitchFaderSlider = fader(Deck2Frame, "Deck2PitchFaderSlider", QRect(310, 40, 61, 131));
        Deck2PflButton = button(Deck2Frame, "Deck2PflButton", QRect(80, 90, 31, 31));
        Deck2SyncButton = button(Deck2Frame, "Deck2SyncButton", QRect(140, 190, 61, 31));
        Deck2CueButton = button(Deck2Frame, "Deck2CueButton", QRect(220, 190, 61, 31));
        Deck2PlayButton = play(Deck2Frame, "Deck2PlayButton", QRect(300, 190, 61, 31));
        Deck2DeviceLabel = label(Deck2Frame, "Deck2DeviceLabel", 12, QRect(290, 0, 91, 31));
        Deck2Label = label(Deck2Frame, "Deck2Label", 12, QRect(15, 90, 41, 31));
        // Qt's default tab order follows creation order, so the Tab key visits these four as 1, 4,
        // 2, 3; reordering the lines changes that.
        Deck2Button1 = button(Deck2Frame, "Deck2Button1", QRect(10, 140, 51, 31));
        Deck2Button4 = button(Deck2Frame, "Deck2Button4", QRect(70, 190, 51, 31));
        Deck2Button2 = button(Deck2Frame, "Deck2Button2", QRect(70, 140, 51, 31));
        Deck2Button3 = button(Deck2Frame, "Deck2Button3", QRect(10, 190, 51, 31));

        // A child of the window itself, so its rectangle is in window coordinates. The member has
        // the base type QPlainTextEdit, which is all that callers need to append text.
        midiInputText = new PasteGuarded<QPlainTextEdit>(MidiConsole);
        midiInputText->setObjectName("midiInputText");
        midiInputText->setGeometry(QRect(1020, 10, 351, 231));

        // Must stay last, since it dereferences the widgets created above.
        retranslateUi(MidiConsole);
    }

    // Sets texts only and creates nothing, so it can be called again after a change of language.
    // The dials and sliders have no text and do not appear here.
    void retranslateUi(QWidget *MidiConsole)
    {
        MidiConsole->setWindowTitle(tr("NUMARK DJ2GO2"));
        Deck1DeviceLabel->setText(tr("DJ2GO2"));
        Deck1SyncButton->setText(tr("SYNC"));
        Deck1CueButton->setText(tr("CUE"));
        Deck1PflButton->setText(tr("+"));
        Deck1Button1->setText(tr("1"));
        Deck1Button3->setText(tr("3"));
        Deck1Button2->setText(tr("2"));
        Deck1Button4->setText(tr("4"));
        Deck1Label->setText(tr("1"));
        // The default style of a tool button draws its arrow in place of the text, so these dots
        // do not show.
        Deck1PlayButton->setText(tr("..."));
        ManufacturerLabel->setText(tr("Numark"));
        Load1Button->setText(tr("1"));
        Load2Button->setText(tr("2"));
        // These four small buttons have no caption, so there is nothing to look up in a
        // translation.
        CueLED->setText(QString());
        AutoLED->setText(QString());
        ManButton->setText(QString());
        SamplerLED->setText(QString());
        PadModeButton->setText(tr("PAD MODE"));
        Deck2PflButton->setText(tr("+"));
        Deck2SyncButton->setText(tr("SYNC"));
        Deck2CueButton->setText(tr("CUE"));
        Deck2PlayButton->setText(tr("..."));
        Deck2DeviceLabel->setText(tr("serato"));
        Deck2Label->setText(tr("2"));
        Deck2Button1->setText(tr("1"));
        Deck2Button4->setText(tr("4"));
        Deck2Button2->setText(tr("2"));
        Deck2Button3->setText(tr("3"));
    }

private:
    // This class is no QObject and has no tr of its own. The context string must match the one in
    // the translation files; without a match, translate returns the source text.
    static QString tr(const char *text) { return QCoreApplication::translate("MidiConsole", text); }

    // Height and top edge are the same for the three frames; the default width is that of a deck,
    // and the centre frame passes its own.
    static QFrame *frame(QWidget *parent, const char *name, int x, int width = 381)
    {
        auto *f = new QFrame(parent);
        f->setObjectName(name);
        f->setGeometry(QRect(x, 10, width, 231));
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Plain);
        return f;
    }
    // The label's own font replaces the one inherited from the window, so a change of the window's
    // font size does not reach it.
    static QLabel *label(QWidget *parent, const char *name, int points, const QRect &geometry)
    {
        auto *l = new QLabel(parent);
        l->setObjectName(name);
        l->setGeometry(geometry);
        l->setFont(form_font(points));
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    // The range starts at Qt's default minimum of 0. With wrapping the pointer can turn full
    // circle past the ends of the range, as a jog wheel does; without it a gap at the bottom
    // separates 0 from the maximum, as on a gain knob.
    static QDial *dial(QWidget *parent, const char *name, int maximum, bool wrapping,
                       const QRect &geometry)
    {
        auto *d = new QDial(parent);
        d->setObjectName(name);
        d->setGeometry(geometry);
        d->setMaximum(maximum);
        d->setWrapping(wrapping);
        d->setNotchesVisible(true);
        return d;
    }
    // The range is 0 to 127, with the minimum left at Qt's default of 0.
    static QSlider *fader(QWidget *parent, const char *name, const QRect &geometry)
    {
        auto *s = new QSlider(parent);
        s->setObjectName(name);
        s->setGeometry(geometry);
        s->setMaximum(127);
        s->setOrientation(Qt::Vertical);
        s->setTickPosition(QSlider::TicksBothSides);
        return s;
    }
    // The button is left without text; retranslateUi supplies it.
    static QPushButton *button(QWidget *parent, const char *name, const QRect &geometry)
    {
        auto *b = new QPushButton(parent);
        b->setObjectName(name);
        b->setGeometry(geometry);
        return b;
    }
    static QToolButton *play(QWidget *parent, const char *name, const QRect &geometry)
    {
        auto *b = new QToolButton(parent);
        b->setObjectName(name);
        b->setGeometry(geometry);
        b->setArrowType(Qt::RightArrow);
        return b;
    }
};
