// Where the console opens: where the operator left it, with its frame
// inside the free area of the screen (the desktop less its panels).
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The window's inside moved, and shrunk where it must be, so that with
// `frame` around it the window lies in `area`; at least `least` large as far
// as the area holds it. Worked in 64 bits, so a place from anywhere in an
// int's range comes out on the area.
QRect fit_on_screen(const QRect &inside, const QMargins &frame, const QRect &area, const QSize &least = {});
// The same for an inside given by its corner and size, which need not make a
// QRect (its right edge may lie beyond an int).
QRect fit_on_screen(const QPoint &corner, const QSize &size, const QMargins &frame, const QRect &area,
                    const QSize &least = {});

// The window manager tells the frame's size only once it has framed the
// window: from then on, the window's frame is brought into its screen's
// free area once, when it is first seen in its normal state.
void keep_frame_on_screen(QWidget *window);
