// The palettes of the DSP dialogs' forms as their tables give them.
#pragma once

#include "form_catalogue.h"

// Active and Inactive alike, Disabled its own.
PaletteTable palette_table(std::initializer_list<std::tuple<QPalette::ColorRole, QColor, QColor, bool>> rows);

PaletteTable nb_window_palette();
PaletteTable nb_label_palette();
PaletteTable method_box_palette();
