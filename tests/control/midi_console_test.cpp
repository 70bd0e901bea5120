/*
 * Checks the controller picture window against a table of widgets and a set of expected
 * properties. Each test builds its own MidiConsole and reaches the widgets through findChild by
 * object name, so renaming a widget breaks the tests even when the picture looks the same. The
 * table drives the layout test, where every row and the total number of widgets must match. The
 * other tests cover ranges and looks, the text pane, closing, and controls that must not affect
 * one another. Qt needs a QApplication to exist before any of them builds a window.
 */
#include "control/midi_console.h"
#include "core/form_font.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDial>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One expected widget. The geometry is relative to the parent, not the window: Deck1SyncButton at
// (20, 190) inside Deck1Frame at (10, 10) lands at (30, 200) in the window. A null text means the
// text is not compared.
struct WidgetRow {
    const char *name;
    const char *class_name;
    const char *parent;
    QRect geometry;
    const char *text;
};

// The controller picture as laid out for the DJ2GO2.
const WidgetRow kWidgets[] = {
    {"Deck1Frame", "QFrame", "MidiConsole", {10, 10, 381, 231}, nullptr},
    {"CenterFrame", "QFrame", "MidiConsole", {400, 10, 221, 231}, nullptr},
    {"Deck2Frame", "QFrame", "MidiConsole", {630, 10, 381, 231}, nullptr},
    {"midiInputText", "QPlainTextEdit", "MidiConsole", {1020, 10, 351, 231}, nullptr},
    {"Deck1DeviceLabel", "QLabel", "Deck1Frame", {20, 0, 81, 31}, "DJ2GO2"},
    {"Deck1JogWheelDial", "QDial", "Deck1Frame", {90, 20, 151, 151}, nullptr},
    {"Deck1PitchFaderSlider", "QSlider", "Deck1Frame", {10, 40, 61, 131}, nullptr},
    {"Deck1SyncButton", "QPushButton", "Deck1Frame", {20, 190, 61, 31}, "SYNC"},
    {"Deck1CueButton", "QPushButton", "Deck1Frame", {100, 190, 61, 31}, "CUE"},
    {"Deck1PflButton", "QPushButton", "Deck1Frame", {270, 90, 31, 31}, "+"},
    {"MasterGainDial", "QDial", "Deck1Frame", {265, 20, 41, 41}, nullptr},
    {"Deck1PreGainDial", "QDial", "Deck1Frame", {330, 20, 41, 41}, nullptr},
    {"Deck1Button1", "QPushButton", "Deck1Frame", {260, 140, 51, 31}, "1"},
    {"Deck1Button3", "QPushButton", "Deck1Frame", {260, 190, 51, 31}, "3"},
    {"Deck1Button2", "QPushButton", "Deck1Frame", {320, 140, 51, 31}, "2"},
    {"Deck1Button4", "QPushButton", "Deck1Frame", {320, 190, 51, 31}, "4"},
    {"Deck1Label", "QLabel", "Deck1Frame", {328, 90, 41, 31}, "1"},
    {"Deck1PlayButton", "QToolButton", "Deck1Frame", {180, 190, 61, 31}, "..."},
    {"CrossFaderSlider", "QSlider", "CenterFrame", {10, 190, 201, 31}, nullptr},
    {"ManufacturerLabel", "QLabel", "CenterFrame", {20, 80, 191, 21}, "Numark"},
    {"Load1Button", "QPushButton", "CenterFrame", {10, 25, 41, 31}, "1"},
    {"BrowserDial", "QDial", "CenterFrame", {80, 10, 61, 61}, nullptr},
    {"Load2Button", "QPushButton", "CenterFrame", {170, 25, 41, 31}, "2"},
    {"CueLED", "QPushButton", "CenterFrame", {20, 160, 31, 20}, ""},
    {"AutoLED", "QPushButton", "CenterFrame", {70, 160, 31, 20}, ""},
    {"ManButton", "QPushButton", "CenterFrame", {120, 160, 31, 20}, ""},
    {"SamplerLED", "QPushButton", "CenterFrame", {170, 160, 31, 20}, ""},
    {"PadModeButton", "QPushButton", "CenterFrame", {60, 115, 101, 31}, "PAD MODE"},
    {"Deck2PreGainDial", "QDial", "Deck2Frame", {10, 20, 41, 41}, nullptr},
    {"Deck2CueGainDial", "QDial", "Deck2Frame", {75, 20, 41, 41}, nullptr},
    {"Deck2JogWheelDial", "QDial", "Deck2Frame", {140, 20, 151, 151}, nullptr},
    {"Deck2PitchFaderSlider", "QSlider", "Deck2Frame", {310, 40, 61, 131}, nullptr},
    {"Deck2PflButton", "QPushButton", "Deck2Frame", {80, 90, 31, 31}, "+"},
    {"Deck2SyncButton", "QPushButton", "Deck2Frame", {140, 190, 61, 31}, "SYNC"},
    {"Deck2CueButton", "QPushButton", "Deck2Frame", {220, 190, 61, 31}, "CUE"},
    {"Deck2PlayButton", "QToolButton", "Deck2Frame", {300, 190, 61, 31}, "..."},
    {"Deck2DeviceLabel", "QLabel", "Deck2Frame", {290, 0, 91, 31}, "serato"},
    {"Deck2Label", "QLabel", "Deck2Frame", {15, 90, 41, 31}, "2"},
    {"Deck2Button1", "QPushButton", "Deck2Frame", {10, 140, 51, 31}, "1"},
    {"Deck2Button4", "QPushButton", "Deck2Frame", {70, 190, 51, 31}, "4"},
    {"Deck2Button2", "QPushButton", "Deck2Frame", {70, 140, 51, 31}, "2"},
    {"Deck2Button3", "QPushButton", "Deck2Frame", {10, 190, 51, 31}, "3"},
};

// QAbstractButton covers both the push buttons and the tool buttons of the table. Any other kind
// of widget gives a null string, so only rows for buttons and labels should carry a text.
QString text_of(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

TEST(MidiConsoleWindow, EveryWidgetSitsWhereTheControllerHasIt)
{
    MidiConsole console;
    EXPECT_EQ(console.objectName(), "MidiConsole");
    EXPECT_EQ(console.windowTitle(), "NUMARK DJ2GO2");
    // Leaves a margin around the table's outermost widget: midiInputText ends at 1020 + 351 = 1371
    // across and 10 + 231 = 241 down.
    EXPECT_EQ(console.size(), QSize(1380, 249));
    EXPECT_TRUE(console.isWindow());
    // With no layout, the widgets keep the geometry they were given; a layout would move them and
    // break the exact rectangles below.
    EXPECT_EQ(console.layout(), nullptr);
    for (const WidgetRow &row : kWidgets) {
        auto *w = console.findChild<QWidget *>(row.name);
        // ASSERT rather than EXPECT, because the lines below dereference w; a missing widget ends
        // the test here and is named in the message.
        ASSERT_NE(w, nullptr) << row.name;
        // Compares the most derived class name, so replacing a widget with a subclass that has its
        // own Q_OBJECT fails here too.
        EXPECT_STREQ(w->metaObject()->className(), row.class_name) << row.name;
        EXPECT_EQ(w->parentWidget()->objectName(), row.parent) << row.name;
        EXPECT_EQ(w->geometry(), row.geometry) << row.name;
        if (row.text) {
            EXPECT_EQ(text_of(w), row.text) << row.name;
        }
    }
    // Nothing more on the window and in the frames than the table holds.
    qsizetype placed = console.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size();
    for (const char *frame : {"Deck1Frame", "CenterFrame", "Deck2Frame"})
        placed += console.findChild<QWidget *>(frame)->findChildren<QWidget *>().size();
    EXPECT_EQ(placed, qsizetype(std::size(kWidgets)));
}

TEST(MidiConsoleWindow, ControlsHaveTheControllersRangesAndLooks)
{
    MidiConsole console;
    // These three wrap round from the highest value to the lowest, unlike the gain dials below,
    // which stop at both ends.
    for (const char *name : {"Deck1JogWheelDial", "Deck2JogWheelDial", "BrowserDial"}) {
        auto *d = console.findChild<QDial *>(name);
        EXPECT_EQ(d->maximum(), 60) << name;
        EXPECT_TRUE(d->wrapping()) << name;
        EXPECT_TRUE(d->notchesVisible()) << name;
    }
    for (const char *name : {"MasterGainDial", "Deck1PreGainDial", "Deck2PreGainDial", "Deck2CueGainDial"}) {
        auto *d = console.findChild<QDial *>(name);
        EXPECT_EQ(d->maximum(), 127) << name;
        EXPECT_FALSE(d->wrapping()) << name;
    }
    for (const char *name : {"Deck1PitchFaderSlider", "Deck2PitchFaderSlider"}) {
        auto *s = console.findChild<QSlider *>(name);
        EXPECT_EQ(s->orientation(), Qt::Vertical);
        EXPECT_EQ(s->maximum(), 127);
        EXPECT_EQ(s->tickPosition(), QSlider::TicksBothSides);
    }
    auto *cross = console.findChild<QSlider *>("CrossFaderSlider");
    EXPECT_EQ(cross->orientation(), Qt::Horizontal);
    // The cross fader keeps the default maximum of a QSlider, unlike the pitch faders with 127.
    EXPECT_EQ(cross->maximum(), 99);
    EXPECT_EQ(console.findChild<QToolButton *>("Deck2PlayButton")->arrowType(), Qt::RightArrow);
    // The maker's name in the largest size whose line fits its 21-pixel box.
    EXPECT_EQ(console.findChild<QLabel *>("ManufacturerLabel")->font(), form_font(13));
    EXPECT_EQ(console.findChild<QLabel *>("Deck2DeviceLabel")->font(), form_font(12));
    EXPECT_EQ(console.findChild<QLabel *>("Deck1Label")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(console.findChild<QFrame *>("CenterFrame")->frameShape(), QFrame::Box);
}

TEST(MidiConsoleWindow, TextPaneKeepsEveryLine)
{
    MidiConsole console;
    // Enough lines to expose a limit on the pane's block count, which would drop the oldest ones.
    // The temporary byte array lives until AppendText returns, so the pointer is valid for the
    // whole call.
    for (int i = 0; i < 2000; ++i)
        console.AppendText(QStringLiteral("VfoAStep is: %1").arg(i).toUtf8().constData());
    console.AppendText("Grüße");
    auto *pane = console.findChild<QPlainTextEdit *>("midiInputText");
    // Each call must add exactly one block, with no empty block left at the start: 2000 numbered
    // lines and one more make 2001. Block numbers start at 0, so block 1999 holds the line written
    // with i = 1999.
    EXPECT_EQ(pane->blockCount(), 2001);
    EXPECT_EQ(pane->document()->findBlockByNumber(1999).text(), "VfoAStep is: 1999");
    // Non-ASCII letters show that AppendText decodes its argument as UTF-8; read as Latin-1, each
    // of them would turn into two characters.
    EXPECT_EQ(pane->document()->lastBlock().text(), QString::fromUtf8("Grüße"));
    EXPECT_FALSE(pane->isReadOnly());
}

TEST(MidiConsoleWindow, ClosingEmitsTheSignalAndCloses)
{
    MidiConsole console;
    console.show();
    // The spy records only what is emitted after it is connected, so it has to be made before
    // close().
    QSignalSpy closed(&console, SIGNAL(MidiConsoleClosed()));
    EXPECT_TRUE(console.close());
    EXPECT_EQ(closed.count(), 1);
    // The console is a local object and is still used after close(), so the window must not delete
    // itself on closing.
    EXPECT_FALSE(console.isVisible());
}

TEST(MidiConsoleWindow, PictureIsInertAndKeepsItsPlacesWhenResized)
{
    MidiConsole console;
    console.show();
    auto *jog = console.findChild<QDial *>("Deck1JogWheelDial");
    auto *sync = console.findChild<QPushButton *>("Deck1SyncButton");
    QSignalSpy closed(&console, SIGNAL(MidiConsoleClosed()));
    // Moves one control of each kind in turn: a dial, a button and a slider. Both values differ
    // from the starting 0 and lie within range, so each really changes and emits its signals.
    jog->setValue(30);
    sync->click();
    console.findChild<QSlider *>("CrossFaderSlider")->setValue(50);
    // Lets queued slots run, so that a delayed reaction would also show in the checks below.
    QCoreApplication::processEvents();
    // The counterpart on the other deck, a fader, the text pane and the close signal must all be
    // untouched.
    EXPECT_EQ(console.findChild<QDial *>("Deck2JogWheelDial")->value(), 0);
    EXPECT_EQ(console.findChild<QSlider *>("Deck1PitchFaderSlider")->value(), 0);
    EXPECT_TRUE(console.findChild<QPlainTextEdit *>("midiInputText")->toPlainText().isEmpty());
    EXPECT_EQ(closed.count(), 0);
    // Asks for a window much smaller than the picture. The pane starts at x = 1020, beyond a width
    // of 600, and must still stay there rather than move or shrink to fit.
    console.resize(600, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(console.findChild<QWidget *>("midiInputText")->geometry(), QRect(1020, 10, 351, 231));
    EXPECT_EQ(console.findChild<QWidget *>("Deck2Frame")->geometry(), QRect(630, 10, 381, 231));
}

}  // namespace
