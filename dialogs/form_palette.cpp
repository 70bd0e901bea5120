/*
 * Builds palettes from short lists of roles; a role that is not listed stays unset, so a widget
 * given the palette goes on inheriting it.
 */
#include "dialogs/form_palette.h"

#include <QBrush>

QPalette form_palette(std::initializer_list<PaletteEntry> entries)
{
    QPalette palette;
    for (const PaletteEntry &entry : entries) {
        // Style none still carries the colour, so it can be read back although the brush paints
        // nothing.
        const Qt::BrushStyle style = entry.brush ? Qt::SolidPattern : Qt::NoBrush;
        palette.setBrush(QPalette::Active, entry.role, QBrush(entry.normal, style));
        palette.setBrush(QPalette::Inactive, entry.role, QBrush(entry.normal, style));
        palette.setBrush(QPalette::Disabled, entry.role, QBrush(entry.disabled, style));
    }
    return palette;
}

QPalette method_box_palette()
{
    // Black at about half opacity, the same in all three groups.
    const QColor placeholder(0, 0, 0, 128);
    return form_palette({
        {QPalette::Text, QColor(0, 0, 0), QColor(190, 190, 190)},
        {QPalette::PlaceholderText, placeholder, placeholder, false},
    });
}
