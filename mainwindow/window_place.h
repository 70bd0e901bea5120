// Where the console opens: where the operator left it, with its frame
// inside the free area of the screen (the desktop less its panels).
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The window's inside moved, and shrunk where it must be, so that with
// `frame` around it the window lies in `area`.
QRect fit_on_screen(const QRect &inside, const QMargins &frame, const QRect &area);

// The window manager tells the frame's size only once it has framed the
// window: from then on, the window's frame is brought into its screen's
// free area once, when it is first seen in its normal state.
void keep_frame_on_screen(QWidget *window);
