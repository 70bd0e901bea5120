// The front panel on a screen smaller than its form: the form keeps its
// layout and scrolls inside the window, and the window opens no larger than
// the screen's free area.
#pragma once

class QMainWindow;
class QScrollArea;

// Puts the window's central widget into a frameless scroll area that takes
// its place, and sizes the window to fit the screen it opens on. The
// central widget keeps its name and children.
QScrollArea *scroll_form(QMainWindow *window);
