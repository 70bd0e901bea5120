/*
 * Turns a window's title and size into a list of its controls by building the same form again and
 * reading where its layouts put things. window_controls() picks the builder by title:
 * console_form() for the main window, an entry of forms() for the others. Each builder lays its
 * window out, and read_controls() walks the children, sorting them with kind_of(). The widgets die
 * with the builder; only names, kinds and rectangles are kept, in a cache by title and size.
 */
#include "tests/peers/random_operator/window_controls.h"

#include "control/digio_dialog_form.h"
#include "control/midi_console_form.h"
#include "control/rig_control_dialog_form.h"
#include "cw/cw_config_dialog_form.h"
#include "cw/cw_decoder_form_ui.h"
#include "cw/cw_keyboard_form.h"
#include "dialogs/nb_config_dialog_form.h"
#include "dialogs/setup_dialog_form.h"
#include "mainwindow/about_dialog_form.h"
#include "mainwindow/form_fit.h"
#include "mainwindow/main_window_form.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

#include <functional>
#include <map>
#include <utility>

namespace {

// qobject_cast also accepts subclasses, so push buttons, check boxes and radio buttons all count
// as Button. Labels, frames and other widgets with no use to an operator end as Other, which
// read_controls() drops.
ControlKind kind_of(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w))
        return ControlKind::Button;
    if (qobject_cast<const QAbstractSlider *>(w))
        return ControlKind::Slider;
    if (qobject_cast<const QComboBox *>(w))
        return ControlKind::Choice;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return ControlKind::Line;
    if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
        return ControlKind::TextPane;
    if (qobject_cast<const QLCDNumber *>(w) || qobject_cast<const SpectrumPlot *>(w))
        return ControlKind::Tuning;
    return ControlKind::Other;
}

// The controls of a built and laid-out window. A combo box's line edit and a
// text pane's viewport belong to their control and are not listed apart.
std::vector<Control> read_controls(QWidget *top)
{
    std::vector<Control> found;
    const QRect window(QPoint(0, 0), top->size());
    for (QWidget *w : top->findChildren<QWidget *>()) {
        // Controls on a tab page that is not showing are not visible to `top` and are left out. Qt
        // gives its own inner widgets names starting with qt_, such as a spin box's line edit,
        // which would otherwise be listed beside the spin box.
        if (!w->isVisibleTo(top) || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        const ControlKind kind = kind_of(w);
        if (kind == ControlKind::Other)
            continue;
        // Only the part inside the window can be clicked. In a window 800 wide, a control 50 wide
        // at x = 780 is listed 20 wide; at x = 798 only 2 columns remain and it is dropped.
        const QRect rect = QRect(w->mapTo(top, QPoint(0, 0)), w->size()) & window;
        if (rect.width() > 2 && rect.height() > 2)
            found.push_back({w->objectName(), kind, rect});
    }
    return found;
}

// Shows the built form off the screen at `size` so its layouts place the
// controls as the program's do.
void lay_out(QWidget *top, const QSize &size)
{
    // The size is set before showing, and the pending events are then handled, so that the layouts
    // have settled before any rectangle is read.
    top->resize(size);
    top->show();
    QApplication::processEvents();
}

// Leaves the form's name empty; window_controls() fills it in from the table.
template <typename Form, typename Widget>
WindowControls plain_form(const QSize &size)
{
    Widget top;
    Form form;
    form.setupUi(&top);
    lay_out(&top, size);
    return {true, {}, read_controls(&top)};
}

WindowControls console_form(const QSize &size)
{
    QMainWindow top;
    Ui_MainWindow form;
    form.setupUi(&top);
    // The controls are read only after pack_form(), scroll_form() and spread_form() have run, so
    // the rectangles include what these change. spread_form() comes after the layout, the other
    // two before it.
    pack_form(form);
    scroll_form(&top);
    lay_out(&top, size);
    spread_form(form);
    WindowControls controls{true, "MainWindow", read_controls(&top)};
    // Menu entries are actions, not widgets, so read_controls() cannot find them. Their geometry
    // is relative to the menu bar and is moved into the window's coordinates.
    for (QAction *action : form.menuBar->actions()) {
        const QRect rect = form.menuBar->actionGeometry(action).translated(form.menuBar->mapTo(&top, QPoint(0, 0)));
        controls.controls.push_back({action->objectName(), ControlKind::MenuItem, rect});
    }
    controls.status_bar_top = form.statusBar->mapTo(&top, QPoint(0, 0)).y();
    controls.bottom_panel_top = form.BottomFrame->mapTo(&top, QPoint(0, 0)).y();
    return controls;
}

struct FormByTitle {
    const char *title;
    std::function<WindowControls(const QSize &)> build;
};

// Titles here are matched whole, so an entry must equal the real window's title to the letter.
const std::vector<FormByTitle> &forms()
{
    static const std::vector<FormByTitle> table = {
        {"CW Keyboard", plain_form<Ui_CwKeyboard, QWidget>},
        {"CW Decoder", plain_form<Ui_CwDecoderForm, QWidget>},
        {"CW Configuration", plain_form<Ui_CwConfigDialog, QDialog>},
        {"Rig Control Configuration", plain_form<Ui_RigControlDialog, QDialog>},
        {"Digital I/O Configuration", plain_form<Ui_DigioDialog, QDialog>},
        {"Noise Blanker Configuration", plain_form<Ui_NbConfigDialog, QDialog>},
        {"DSP Configuration", plain_form<Ui_SetupDialog, QDialog>},
        {"Orvex", plain_form<Ui_AboutDialog, QDialog>},
        {"NUMARK DJ2GO2", plain_form<Ui_MidiConsole, QWidget>},
    };
    return table;
}

}  // namespace

// The space and "v" matter: "Orvex v2" is the main window, while plain "Orvex" is the about
// dialog's entry in forms().
bool is_console_title(const QString &title)
{
    return title.startsWith("Orvex v");
}

WindowControls window_controls(const QString &title, const QSize &size)
{
    // A form is built once for each title and size it is asked for.
    static std::map<std::pair<QString, std::pair<int, int>>, WindowControls> built;
    const auto key = std::make_pair(title, std::make_pair(size.width(), size.height()));
    if (const auto found = built.find(key); found != built.end())
        return found->second;
    WindowControls controls;
    if (is_console_title(title))
        controls = console_form(size);
    for (const FormByTitle &form : forms())
        if (title == form.title) {
            controls = form.build(size);
            controls.form = form.title;
        }
    // An unknown title is stored as well, with `known` still false, so asking again costs only the
    // lookup. Callers get a copy and may shift its rectangles without touching the cache.
    built.emplace(key, controls);
    return controls;
}
