#include "core/form_font.h"


namespace {

// The condensed face of DejaVu Sans (Debian's fonts-dejavu-extra) is about
// as wide as the fonts the forms were drawn for.
constexpr char kFamily[] = "DejaVu Sans";
constexpr char kStyle[] = "Condensed";

}  // namespace

QString form_font_family()
{
    return QString::fromLatin1(kFamily);
}

QString form_font_style()
{
    return QString::fromLatin1(kStyle);
}

int form_font_pixels(int form_points)
{
    return (form_points * 96 + 36) / 72;
}

QFont form_font(int form_points)
{
    QFont font(form_font_family());
    font.setStyleName(form_font_style());
    font.setPixelSize(form_font_pixels(form_points));
    return font;
}
