// The front panel on a laptop's screen. The panels of the form close up to
// the controls they hold, so the console fits a screen 1366 pixels wide with
// its frame; on a still smaller screen the form keeps that layout and
// scrolls inside the window.
#pragma once

class QMainWindow;
class QScrollArea;
class Ui_MainWindow;

// Trims each panel of the bottom rows to its controls, narrows the form's
// margins and gives the top panel, the panadapter and the bottom panel the
// least width at which the window's resize still spreads the panels apart
// without one covering another.
void pack_form(Ui_MainWindow &ui);

// Spreads the panels of each bottom row evenly over the form's width,
// centres the VFO displays and puts the receive and transmit settings at the
// right edge: the window's resize does it at every size.
void spread_form(Ui_MainWindow &ui);

// Puts the window's central widget into a frameless scroll area that takes
// its place. The central widget keeps its name and children.
QScrollArea *scroll_form(QMainWindow *window);
