/*
 * Expands a short list of active colours into a palette. form_palette first scans the list for the
 * Window colour, then writes each entry through set_solid group by group, asking disabled_color
 * for the Disabled variant.
 */
#include "mainwindow/form_palettes.h"

#include <QBrush>

namespace {

void set_solid(QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role,
               const QColor &color)
{
    QBrush brush(color);
    brush.setStyle(Qt::SolidPattern);
    palette.setBrush(group, role, brush);
}

QColor disabled_color(QPalette::ColorRole role, const QColor &active, const QColor &window,
                      DisabledTexts texts)
{
    switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
        return texts == DisabledTexts::Brown ? QColor(0x7f, 0x55, 0x00) : QColor(0xbe, 0xbe, 0xbe);
    case QPalette::Base:
        return window;
    case QPalette::Highlight:
        return QColor(0x00, 0x78, 0xd7);
    default:
        return active;
    }
}

}  // namespace

QPalette form_palette(std::initializer_list<PaletteRole> active, DisabledTexts disabled)
{
    QColor window;
    // A separate pass, because Base may stand before Window in the list and its disabled colour is
    // Window's. If Window is listed twice, the last one counts.
    for (const PaletteRole &entry : active)
        if (entry.role == QPalette::Window)
            window = entry.color;

    QPalette palette;
    for (const PaletteRole &entry : active) {
        set_solid(palette, QPalette::Active, entry.role, entry.color);
        set_solid(palette, QPalette::Inactive, entry.role, entry.color);
        if (disabled != DisabledTexts::NotSet)
            set_solid(palette, QPalette::Disabled, entry.role,
                      disabled_color(entry.role, entry.color, window, disabled));
        if (entry.role == QPalette::Text) {
            // The alpha changes on a copy, so the Text role itself keeps the colour it was given.
            QColor placeholder = entry.color;
            placeholder.setAlpha(128);
            QBrush brush(placeholder);
            brush.setStyle(Qt::NoBrush);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setBrush(group, QPalette::PlaceholderText, brush);
        }
    }
    return palette;
}
