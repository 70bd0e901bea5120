// Palettes of the DSP dialogs' forms, given role by role: the Active and
// Inactive groups share one colour, the Disabled group has its own.
#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

struct PaletteEntry {
    QPalette::ColorRole role;
    QColor normal;    // Active and Inactive
    QColor disabled;
    bool brush = true;  // false: the colour is kept with brush style none
};

QPalette form_palette(std::initializer_list<PaletteEntry> entries);

// The palette of the method and analyzer boxes: black text, grey when disabled.
QPalette method_box_palette();
