// The X display the program runs on, as the operator's hands and eyes: its
// top-level windows, the pointer and keyboard (through XTest), and the
// pixels of a window (redirected by Composite, so that a window above it
// hides none of them). With no window manager on the display, a click also
// raises and focuses its window, as a click-to-focus desktop does.
#pragma once

#include <QRect>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

struct TopWindow {
    unsigned long id = 0;
    QString title;
    QRect rect;            // on the screen
    bool modal = false;    // a modal dialog or message box
    bool pop_up = false;   // a menu or a combo box's list (override-redirect)
    bool tool_tip = false;
};

class XDesktop {
public:
    XDesktop() = default;
    ~XDesktop();
    XDesktop(const XDesktop &) = delete;
    XDesktop &operator=(const XDesktop &) = delete;

    // Connects to $DISPLAY; false with the reason when it or an extension
    // (XTEST, Composite) is missing.
    bool open(std::string *why);
    // The connection's descriptor, readable when events came.
    int fd() const;

    // The mapped top-level windows, lowest first.
    std::vector<TopWindow> windows();

    // From now on the window's pixels are kept whole under other windows.
    void keep_pixels(unsigned long window);
    // A hash of the pixels of the window's bottom `rows` rows, `columns`
    // wide from its left edge; 0 when the window is gone.
    std::size_t bottom_left_hash(unsigned long window, int columns, int rows);
    // Reads the events that came (the run needs none of them).
    void take_events();

    // The first row from the bottom of `window` at whose left edge the colour
    // differs from the bottom row's: the top of the main window's status bar.
    int status_bar_top(const TopWindow &window);

    // Raises and focuses the window, as a click on it would.
    void bring_up(const TopWindow &window);
    void move_to(int x, int y);
    // Button 1 left, 2 middle, 3 right; 4 and 5 the wheel up and down.
    void click(int button);
    // Keys by their X names, pressed in order and let go in reverse
    // ("Control_L", "v"). False when a name is unknown.
    bool keys(const std::vector<std::string> &names);
    // Types text of printable ASCII.
    void type(const std::string &text);
    // Asks the window to close, as its title bar's close button does.
    void ask_to_close(const TopWindow &window);

private:
    void flush();

    struct _XDisplay *display_ = nullptr;
};
