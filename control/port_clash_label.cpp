#include "control/port_clash_label.h"

#include "core/form_font.h"

#include <QPalette>

QLabel *port_clash_label(QWidget *parent, const QRect &rect)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("PortClashNote"));
    label->setGeometry(rect);
    label->setFont(form_font(8));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}
