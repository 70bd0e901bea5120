// Palettes of the front panel's form: each is given by its Active colours;
// the Inactive and Disabled groups follow from them by the form's rules.
#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

struct PaletteRole {
    QPalette::ColorRole role;
    QColor color;
};

enum class DisabledTexts {
    Gray,        // disabled texts in #bebebe
    Brown,       // the frequency displays: disabled texts in #7f5500
    NotSet,      // no Disabled entries at all
};

// Active colours as given; Inactive the same; Disabled the same except the
// text roles, Base (takes the Window colour) and Highlight (#0078d7). A Text
// colour also sets PlaceholderText to that colour at half alpha, no brush.
QPalette form_palette(std::initializer_list<PaletteRole> active,
                      DisabledTexts disabled = DisabledTexts::Gray);
