// Where an operator finds the controls of the program's windows: each known
// window's form is built here, off the screen, at the size the real window
// has, and its controls are read with their rectangles in the window.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

enum class ControlKind {
    Button,
    Slider,
    Choice,    // a combo box
    Line,      // a one-line text field
    TextPane,  // an editable or read-only text pane
    Tuning,    // a VFO display or the panadapter: taken by the wheel
    MenuItem,  // an entry of the menu bar
    Other,
};

struct Control {
    QString name;  // the object's name in the form
    ControlKind kind;
    QRect rect;    // in the window's coordinates
};

struct WindowControls {
    bool known = false;  // a form of the program was found for the title
    QString form;        // the form's name, for the log
    std::vector<Control> controls;
    // For the main window: the top of the form's status bar, and the top of
    // the bottom panel. The real status bar grows with the lines it holds,
    // and the bottom panel's controls move up with it, which the caller
    // measures on the real window.
    int status_bar_top = -1;
    int bottom_panel_top = -1;
};

// The controls of the window titled `title` at `size`; known is false for
// windows without a form of the program (message boxes, pop-ups).
// Needs a QApplication (the offscreen platform does).
WindowControls window_controls(const QString &title, const QSize &size);

// True for the main window's title.
bool is_console_title(const QString &title);
