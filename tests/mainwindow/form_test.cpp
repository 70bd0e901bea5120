// The front panel's form against the object table of the layout tables.
#include "catalogue.h"
#include "window_fixture.h"

#include "core/form_font.h"
#include "mainwindow/main_window_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QMap>
#include <QSet>

namespace {

// The application is made once, before the first window member is constructed; the window and its
// form are built anew for each test, so a test may show or resize them freely.
class FormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override { ui.setupUi(&window); }

    QWidget *widget(const QString &name) { return window.findChild<QWidget *>(name); }

    QMainWindow window;
    // Holds pointers to objects that belong to the window's object tree, so they are valid just as
    // long as the window is.
    Ui_MainWindow ui;
};

QString caption_of(QObject *object)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    // A visible text instead of an empty one, so a row that expects a caption on some other kind
    // of object fails even when that caption is empty.
    return "<no caption>";
}

// The objects the form made itself (Qt's own helpers are named qt_..., _layout or not at all).
QList<QObject *> form_objects(QObject *window)
{
    QList<QObject *> named;
    for (QObject *object : window->findChildren<QObject *>())
        if (!object->objectName().isEmpty() && !object->objectName().startsWith("qt_")
            && !object->objectName().startsWith('_'))
            named.append(object);
    return named;
}

TEST_F(FormTest, EveryObjectHasItsClassParentRectangleAndCaption)
{
    // Checked first, because the loop below proves nothing about rows missing from the catalogue.
    ASSERT_EQ(catalogue().size(), 234u);
    for (const CatalogueRow &row : catalogue()) {
        SCOPED_TRACE(row.name.toStdString());
        QObject *object = window.findChild<QObject *>(row.name);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->metaObject()->className(), row.class_name.toLatin1().constData());

        // A widget placed in a layout has the layout's widget as its parent, not the layout, so it
        // is looked for among the layout's items. Other objects, such as a nested layout, do have
        // the layout itself as parent.
        if (auto *layout = window.findChild<QLayout *>(row.parent)) {
            if (auto *item = qobject_cast<QWidget *>(object))
                EXPECT_GE(layout->indexOf(item), 0) << "not an item of " << row.parent.toStdString();
            else
                EXPECT_EQ(object->parent(), layout);
        } else if (row.parent == "MainWindow") {
            // findChild() searches below the window and does not return the window itself, so this
            // parent is compared by address.
            EXPECT_EQ(object->parent(), &window);
        } else {
            ASSERT_NE(object->parent(), nullptr);
            EXPECT_EQ(object->parent()->objectName(), row.parent);
        }

        // A layout decides the rectangle of the objects it holds, so fixed rectangles are compared
        // for the others alone. Such a row must name a widget, or the cast gives null.
        if (!row.laid_out) {
            EXPECT_EQ(qobject_cast<QWidget *>(object)->geometry(), row.rect);
        }
        if (row.has_caption) {
            EXPECT_EQ(caption_of(object), row.caption);
        }
    }
}

TEST_F(FormTest, ObjectTotalsByClass)
{
    const QMap<QString, int> expected = {
        {"QPushButton", 116}, {"QFrame", 63}, {"QSlider", 15}, {"QLabel", 14},
        {"QToolButton", 6}, {"QAction", 5}, {"QComboBox", 4}, {"QLCDNumber", 3},
        {"QHBoxLayout", 2}, {"QVBoxLayout", 1}, {"QWidget", 1}, {"QMenuBar", 1},
        {"QStatusBar", 1}, {"QProgressBar", 1}, {"SpectrumPlot", 1}};
    // Counts by exact class name, so a subclass is not counted under its base: SpectrumPlot has an
    // entry of its own. The window is not among its own children and is left out.
    QMap<QString, int> found;
    QSet<QString> names;
    for (QObject *object : form_objects(&window)) {
        ++found[object->metaObject()->className()];
        names.insert(object->objectName());
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(found.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above looks up expected classes only; equal sizes also rule out a class that is not
    // in the list.
    EXPECT_EQ(found.size(), expected.size()) << QStringList(found.keys()).join(' ').toStdString();
    // The expected counts add up to 234, so 234 distinct names mean that no two objects share one.
    EXPECT_EQ(names.size(), 234) << "object names must be unique";
    QSet<QString> listed;
    for (const CatalogueRow &row : catalogue())
        listed.insert(row.name);
    // The differences are joined into text and compared with an empty string, so a failure prints
    // the names at fault. The first line finds objects missing from the catalogue, the second
    // finds rows missing from the form.
    EXPECT_EQ(QStringList((names - listed).values()).join(' ').toStdString(), "");
    EXPECT_EQ(QStringList((listed - names).values()).join(' ').toStdString(), "");
}

TEST_F(FormTest, WindowGetsItsNameOnlyWhenItHasNone)
{
    EXPECT_EQ(window.objectName(), "MainWindow");
    QMainWindow named;
    // Named before setupUi() runs; the form must keep this name but still set the title.
    named.setObjectName("Console");
    Ui_MainWindow form;
    form.setupUi(&named);
    EXPECT_EQ(named.objectName(), "Console");
    EXPECT_EQ(named.windowTitle(), "Zephany SDR");
}

TEST_F(FormTest, MenuBarHoldsFiveCommandsInOrder)
{
    QStringList texts;
    for (QAction *action : ui.menuBar->actions()) {
        texts << action->text();
        // A null menu shows that the entry is a command which triggers directly, not a drop-down.
        EXPECT_EQ(action->menu(), nullptr);
    }
    EXPECT_EQ(texts, QStringList({"DSP", "DigIO", "CAT", "NB", "About"}));
    EXPECT_FALSE(ui.menuBar->isNativeMenuBar());
    EXPECT_FALSE(ui.menuBar->isDefaultUp());
    EXPECT_EQ(window.menuBar(), ui.menuBar);
    EXPECT_EQ(window.statusBar(), ui.statusBar);
}

TEST_F(FormTest, ComboBoxesStartEmptyOrAtOff)
{
    for (QComboBox *antenna : {ui.VfoAAntenna, ui.VfoBAntenna}) {
        EXPECT_TRUE(antenna->isEditable());
        EXPECT_EQ(antenna->count(), 0);
        // Qt gives an empty combo box the index -1, so code reading the antenna must expect
        // "nothing chosen" until items are added.
        EXPECT_EQ(antenna->currentIndex(), -1);
    }
    for (QComboBox *mode : {ui.VfoAAgc, ui.VfoBAlc}) {
        ASSERT_EQ(mode->count(), 5);
        QStringList items;
        for (int i = 0; i < mode->count(); ++i)
            items << mode->itemText(i);
        EXPECT_EQ(items, QStringList({"Off", "Long", "Slow", "Medium", "Fast"}));
        EXPECT_EQ(mode->currentText(), "Off");
    }
}

// One row of expected values. Mind the order of the last two: the single step comes before the
// page step, and in many rows it is the larger of the two, 10 against 5.
struct SliderForm {
    const char *name;
    Qt::Orientation orientation;
    int minimum, maximum, value, single, page;
};

TEST_F(FormTest, SlidersHoldTheFormRanges)
{
    const SliderForm sliders[] = {
        {"VfoABwSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"VfoAGainSlider", Qt::Horizontal, 0, 99, 50, 10, 5},
        {"VfoBBwSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"VfoBGainSlider", Qt::Horizontal, 0, 99, 50, 10, 5},
        {"RxVacGainSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"TxVacGainSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"SpectrumSlider", Qt::Vertical, 0, 99, 0, 1, 10},
        {"WaterfallSlider", Qt::Vertical, 0, 99, 0, 1, 10},
        {"ZoomSlider", Qt::Horizontal, 0, 10, 0, 2, 2},
        {"PanSlider", Qt::Horizontal, 0, 99, 50, 1, 10},
        {"SquelchSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"MicGainSlider", Qt::Horizontal, 0, 99, 50, 10, 5},
        {"VolGainSlider", Qt::Horizontal, 0, 99, 50, 10, 5},
        {"MonGainSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
        {"CwSpeedSlider", Qt::Horizontal, 0, 100, 0, 10, 5},
    };
    for (const SliderForm &s : sliders) {
        SCOPED_TRACE(s.name);
        auto *slider = window.findChild<QSlider *>(s.name);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->orientation(), s.orientation);
        EXPECT_EQ(slider->minimum(), s.minimum);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->value(), s.value);
        EXPECT_EQ(slider->singleStep(), s.single);
        EXPECT_EQ(slider->pageStep(), s.page);
    }
}

TEST_F(FormTest, DisplaysAndProgressBarStartAsTheFormSays)
{
    for (QLCDNumber *vfo : {ui.VfoAFrequency, ui.VfoBFrequency}) {
        EXPECT_EQ(vfo->digitCount(), 10);
        // The number fills the display: nine digits and the point make ten characters, matching
        // the digit count of 10.
        EXPECT_DOUBLE_EQ(vfo->value(), 1234.56789);
        EXPECT_EQ(vfo->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(ui.RitFrequency->digitCount(), 5);
    EXPECT_EQ(ui.RitFrequency->intValue(), 0);
    // The RIT display can take the keyboard focus by click or Tab, while the two VFO displays
    // above refuse it.
    EXPECT_EQ(ui.RitFrequency->focusPolicy(), Qt::StrongFocus);
    for (QLCDNumber *lcd : {ui.VfoAFrequency, ui.VfoBFrequency, ui.RitFrequency}) {
        EXPECT_EQ(lcd->segmentStyle(), QLCDNumber::Flat);
        // With the small point off, the decimal point takes up a whole digit place, so it has to
        // be counted in digitCount.
        EXPECT_FALSE(lcd->smallDecimalPoint());
        EXPECT_EQ(lcd->contextMenuPolicy(), Qt::NoContextMenu);
        // Without tracking, Qt sends move events only while a button is held, and the displays
        // could not follow a hovering pointer.
        EXPECT_TRUE(lcd->hasMouseTracking());
    }
    EXPECT_EQ(ui.RecordingProgress->value(), 24);
    EXPECT_FALSE(ui.RecordingProgress->isTextVisible());
    EXPECT_EQ(ui.VfoAToolButton->arrowType(), Qt::LeftArrow);
    EXPECT_EQ(ui.BandUpButton->arrowType(), Qt::UpArrow);
    EXPECT_EQ(ui.BandDownButton->arrowType(), Qt::DownArrow);
    EXPECT_EQ(ui.ForwardButton->arrowType(), Qt::RightArrow);
}

TEST_F(FormTest, BankButtonsStackWithTheLastBankOnTop)
{
    // In a shared cell the widget found at the cell's centre is the top one.
    window.show();
    // childAt() passes over hidden widgets, so the window must be shown and its pending events
    // handled before the look-ups.
    QApplication::processEvents();
    // Qt stacks siblings in the order they are created, later ones on top. Creating the bank
    // buttons in another order would change which one is found here, without any rectangle
    // changing.
    EXPECT_EQ(ui.BandButtonFrame->childAt(30, 25), ui.B17_Button);
    EXPECT_EQ(ui.BandButtonFrame->childAt(80, 105), ui.B24_Button);
    EXPECT_EQ(ui.KeyerFrame->childAt(80, 65), ui.CW9_Button);
    EXPECT_EQ(ui.KeyerFrame->childAt(230, 105), ui.CW16_Button);
    // The RIT button lies above the edge of the RIT digit frame.
    EXPECT_EQ(ui.VfoComboFrame->childAt(280, 78), ui.RitButton);
}

// The panels' children reach x 1371 in all three rows; a 1390-pixel window
// less its 11-pixel margins leaves only 1368, so the window is 3 pixels wider.
TEST_F(FormTest, PanelsFitTheWindowWithoutCutting)
{
    window.show();
    QApplication::processEvents();
    // The children need 1371 pixels and the two margins of 11 add 22, which makes 1393.
    EXPECT_EQ(window.width(), 1393);
    EXPECT_EQ(ui.TopFrame->height(), 180);
    EXPECT_EQ(ui.BottomFrame->height(), 169);
    for (QWidget *panel : std::initializer_list<QWidget *>{ui.TopFrame, ui.Spectrum, ui.BottomFrame}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_GE(panel->x(), 0);
        // QRect::right() is x + width - 1, the last pixel inside, hence the "- 1" on the other
        // side. The check on the children uses x + width and so compares with the full width.
        EXPECT_LE(panel->geometry().right(), ui.centralWidget->width() - 1);
        // Direct children only, as x() is relative to the parent; a deeper widget would have to be
        // measured against its own parent.
        for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(child->objectName().toStdString());
            EXPECT_GE(child->x(), 0);
            EXPECT_LE(child->x() + child->width(), child->parentWidget()->width());
        }
    }
}

TEST_F(FormTest, GrowingWindowGivesOnlyThePanadapterMoreHeight)
{
    window.show();
    window.resize(1600, 1100);
    QApplication::processEvents();
    EXPECT_EQ(ui.TopFrame->height(), 180);
    EXPECT_EQ(ui.BottomFrame->height(), 169);
    // The 22 is the left and right margin of 11 pixels each, so the three panels take up the full
    // width between the margins.
    EXPECT_EQ(ui.TopFrame->width(), ui.centralWidget->width() - 22);
    EXPECT_EQ(ui.Spectrum->width(), ui.centralWidget->width() - 22);
    EXPECT_EQ(ui.BottomFrame->width(), ui.centralWidget->width() - 22);
    // The sum comes to 577. With the other two panels still at 180 and 169, the added height can
    // have gone nowhere but to the spectrum.
    EXPECT_GT(ui.Spectrum->height(), 970 - 180 - 169 - 22 - 22);
    // The slider keeps its rectangle: controls inside the panels have fixed places and do not
    // spread out when the window grows.
    EXPECT_EQ(ui.PanSlider->geometry(), QRect(430, 10, 191, 21));
}

TEST_F(FormTest, PalettesFollowTheirActiveColours)
{
    // Reads the active group, the one used while the window has the focus. name() gives "#rrggbb"
    // without the alpha part, so transparency needs a check of its own, as for the placeholder
    // text below.
    auto active = [](QWidget *w, QPalette::ColorRole role) {
        return w->palette().color(QPalette::Active, role).name();
    };
    EXPECT_EQ(active(&window, QPalette::Window), "#1e1b2a");
    EXPECT_EQ(active(ui.TopFrame, QPalette::Window), "#555500");
    EXPECT_EQ(active(ui.ModeFrame, QPalette::Window), "#550000");
    EXPECT_EQ(active(ui.VfoAFrequency, QPalette::WindowText), "#ffffff");
    EXPECT_EQ(active(ui.RitFrame, QPalette::WindowText), "#ffff00");
    EXPECT_EQ(active(ui.VfoBFrame, QPalette::Text), "#ffffff");
    EXPECT_EQ(active(ui.VfoABandInfo, QPalette::Window), "#aa0000");
    EXPECT_EQ(active(ui.LSB_Button, QPalette::Button), "#b5b5b5");
    EXPECT_EQ(active(ui.VfoBButton, QPalette::Text), "#ffffff");
    EXPECT_EQ(active(ui.BandUpButton, QPalette::ButtonText), "#ff0000");
    EXPECT_EQ(active(ui.VfoAGainSlider, QPalette::Highlight), "#55aa00");
    EXPECT_EQ(active(ui.RxVacGainSlider, QPalette::Link), "#00aa00");
    EXPECT_EQ(active(ui.statusBar, QPalette::WindowText), "#ffff00");
    EXPECT_EQ(active(ui.RecordingProgress, QPalette::WindowText), "#ffffff");

    // Disabled group: gray texts, Base takes Window, sliders' highlight blue.
    const QPalette top = ui.TopFrame->palette();
    EXPECT_EQ(top.color(QPalette::Disabled, QPalette::WindowText).name(), "#bebebe");
    EXPECT_EQ(top.color(QPalette::Disabled, QPalette::Base).name(), "#555500");
    EXPECT_EQ(top.color(QPalette::Inactive, QPalette::Text).name(), "#00007f");
    EXPECT_EQ(ui.RitFrequency->palette().color(QPalette::Disabled, QPalette::Text).name(), "#7f5500");
    EXPECT_EQ(ui.VfoABwSlider->palette().color(QPalette::Disabled, QPalette::Highlight).name(), "#0078d7");
    EXPECT_NE(ui.RewindButton->palette().color(QPalette::Disabled, QPalette::ButtonText).name(), "#ff0000");
    // Placeholder text is half transparent, 128 out of 255, which a comparison of names would
    // miss.
    const QColor placeholder = ui.VfoAAgc->palette().color(QPalette::Active, QPalette::PlaceholderText);
    EXPECT_EQ(placeholder.alpha(), 128);

    // Counts: 98 gray buttons plus the VFO B and power buttons set Button #b5b5b5.
    int gray_buttons = 0;
    // WA_SetPalette is set on a widget that was given its own palette. Without this test, a button
    // that merely inherits the gray from its parent would be counted too.
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->testAttribute(Qt::WA_SetPalette)
            && button->palette().color(QPalette::Button).name() == "#b5b5b5")
            ++gray_buttons;
    EXPECT_EQ(gray_buttons, 100);
    // These must take their colours from their parents. Giving one of them a palette of its own
    // would cut it off from later changes to the roles it sets.
    for (QWidget *inherits : std::initializer_list<QWidget *>{ui.VfoABwButton, ui.VfoAAntenna, ui.VfoAToolButton,
                                                              ui.VolFrame, ui.VfoAUpDigit0, ui.SMeter1})
        EXPECT_FALSE(inherits->testAttribute(Qt::WA_SetPalette)) << inherits->objectName().toStdString();
}

TEST_F(FormTest, FontsAndSizePolicies)
{
    // The form's point sizes, set in the forms' font and pixel sizes.
    int nine_point = 0;
    // As with palettes, WA_SetFont marks a font set on the widget itself; the many widgets that
    // inherit the window's nine-point font are left out of the count.
    for (QWidget *w : window.findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_SetFont) && w->font() == form_font(9))
            ++nine_point;
    // 117 in all. The window is not one of its own children, so its font is checked separately on
    // the next line.
    EXPECT_EQ(nine_point, 102 + 12 + 2 + 1);
    EXPECT_EQ(window.font(), form_font(9));
    EXPECT_EQ(ui.CwDecoderButton->font(), form_font(7));
    EXPECT_EQ(ui.RecordingProgress->font(), form_font(8));
    EXPECT_EQ(ui.Spectrum->font(), form_font(6));
    // This button has no font of its own and so follows its parent's.
    EXPECT_FALSE(ui.VfoABwButton->testAttribute(Qt::WA_SetFont));

    int fixed = 0;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->sizePolicy() == QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed))
            ++fixed;
    // Of the 116 push buttons, 104 are fixed in both directions and 12 have some other policy.
    EXPECT_EQ(fixed, 104);
    EXPECT_EQ(ui.KeyerFrame->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    EXPECT_EQ(ui.TopFrame->sizePolicy(), QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    // The fixed height here and the minimum policy of the top frame are what leave added height to
    // the spectrum, as the test of the growing window expects.
    EXPECT_EQ(ui.BottomFrame->sizePolicy(), QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    EXPECT_EQ(window.sizePolicy(), QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding));

    int tracking = 0;
    // Unnamed widgets and Qt's own "qt_" helpers are skipped, since their tracking is Qt's choice
    // and not the form's.
    for (QWidget *w : window.findChildren<QWidget *>())
        if (w->hasMouseTracking() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_")
            && w != ui.menuBar)  // the menu bar tracks the mouse by itself
            ++tracking;
    // centralWidget, TopFrame, VfoComboFrame, the three digit frames and their
    // displays, Spectrum, BottomFrame and the five keypads.
    EXPECT_EQ(tracking, 16);
    // Checked on its own, because findChildren() does not include the window.
    EXPECT_TRUE(window.hasMouseTracking());
}

}  // namespace
