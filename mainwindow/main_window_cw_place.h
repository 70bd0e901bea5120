// The CW windows' places, kept in the settings while they are closed.
#pragma once

class QWidget;

// Takes the shown window's frame position into x and y; nothing while it
// is hidden.
void remember_cw_window(const QWidget *window, int &x, int &y);
