#include "mainwindow/status_label.h"

#include "core/form_font.h"

StatusLabel::StatusLabel(const char *name)
{
    setObjectName(QString::fromLatin1(name));
    setFont(form_font(9));
    // A file's name in a note shows as it is.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QSize StatusLabel::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, text()).grownBy(contentsMargins());
}
