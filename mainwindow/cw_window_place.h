// Where the CW Decoder and CW Keyboard windows open: where the operator
// left them, kept on the screen; otherwise in the free place nearest the
// console's right edge that covers the fewest of its controls and of the
// other CW window, so with room beside or below the console they cover none.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

struct CwWindowPlace {
    QRect screen;                 // the screen's free area
    QSize frame;                  // the window's size with its frame
    QRect console;                // the console's frame
    std::vector<QRect> controls;  // the console's controls as seen on the screen
    QRect other;                  // the other CW window's frame; empty when closed
    QPoint stored{-1, -1};        // where the operator left it; negative: never placed
};

// The top-left corner of the window's frame.
QPoint cw_window_place(const CwWindowPlace &in);
