// The palettes of the DSP dialogs' forms as their tables give them.
#pragma once

#include "form_look_table.h"

// Active and Inactive alike, Disabled its own.
PaletteTable palette_table(std::initializer_list<std::tuple<QPalette::ColorRole, QColor, QColor, bool>> rows);

PaletteTable expected_window_palette();
PaletteTable expected_label_palette();
PaletteTable expected_box_palette();
