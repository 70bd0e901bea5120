// The fonts of the program's forms. Their boxes have fixed sizes, drawn for
// text set in points on a 96-dpi screen; every form takes its fonts from
// here, in one family that the program installs and sizes in pixels, so a
// caption takes the same room on every desktop and under the offscreen
// platform, whatever family and dpi the platform would have chosen.
#pragma once

#include <QFont>
#include <QString>

// The family the forms are set in, and its face.
QString form_font_family();
QString form_font_style();
// The form's font of `form_points` (the size a form gives in points).
QFont form_font(int form_points);
// The size in pixels the forms use for `form_points`.
int form_font_pixels(int form_points);
