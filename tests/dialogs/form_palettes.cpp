/*
 * Holds the expected palettes as rows of role, normal colour, disabled colour and brush flag.
 * palette_table() expands the rows into one entry per colour group, the shape that
 * palette_differences() walks. Roles without a row are not compared at all.
 */
#include "form_palettes.h"

#include <tuple>

PaletteTable palette_table(
    std::initializer_list<std::tuple<QPalette::ColorRole, QColor, QColor, bool>> rows)
{
    PaletteTable table;
    // One row becomes three entries, so the seven rows of the window palette give 21.
    for (const auto &[role, normal, disabled, brush] : rows) {
        table.push_back({role, QPalette::Active, normal, brush});
        table.push_back({role, QPalette::Inactive, normal, brush});
        table.push_back({role, QPalette::Disabled, disabled, brush});
    }
    return table;
}

PaletteTable expected_window_palette()
{
    // The false in the PlaceholderText row expects a brush of style none, with its
    // half-transparent colour still compared.
    return palette_table({
        {QPalette::WindowText, QColor(254, 254, 254), QColor(198, 198, 198), true},
        {QPalette::Dark, QColor(198, 198, 198), QColor(198, 198, 198), true},
        {QPalette::Text, QColor(49, 55, 57), QColor(198, 198, 198), true},
        {QPalette::ButtonText, QColor(49, 55, 57), QColor(198, 198, 198), true},
        {QPalette::Base, QColor(255, 255, 255), QColor(197, 197, 197), true},
        {QPalette::Window, QColor(197, 197, 197), QColor(197, 197, 197), true},
        {QPalette::PlaceholderText, QColor(49, 55, 57, 128), QColor(49, 55, 57, 128), false},
    });
}

PaletteTable expected_label_palette()
{
    return palette_table({{QPalette::WindowText, QColor(0, 0, 0), QColor(198, 198, 198), true}});
}

PaletteTable expected_box_palette()
{
    return palette_table({
        {QPalette::Text, QColor(0, 0, 0), QColor(190, 190, 190), true},
        {QPalette::PlaceholderText, QColor(0, 0, 0, 128), QColor(0, 0, 0, 128), false},
    });
}
