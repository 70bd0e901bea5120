// Whether every caption of a form fits the box it is drawn in (the text's
// extent in the widget's own font against the room the widget's style leaves
// for it: frame, padding, check indicator, icon and margins taken off), and
// whether it can be read against its background.
#pragma once

#include <QStringList>

class QWidget;

// One line per caption under `root` (root included) that does not fit,
// naming the widget, the text, the size it needs and the room it has.
QStringList clipped_captions(QWidget *root);

// One line per label, check box or radio button under `root` whose text
// colour stands out from the background it is drawn on by less than
// `min_ratio` (the luminance contrast ratio, 1 to 21). Widgets a style sheet
// colours are left out: their colours are not in the palette.
QStringList faint_captions(QWidget *root, double min_ratio);
