/*
 * Applies a row's look to a widget that has just been created, and sets its texts in a separate
 * step that can be repeated. Both functions find the widget's class by qobject_cast, so settings
 * meant for another class are ignored.
 */
#include "dialogs/form_rows.h"

#include "core/form_font.h"

void form_apply_look(QWidget *widget, const FormLook &look)
{
    if (look.point_size > 0) {
        widget->setFont(form_font(look.point_size));
    }
    if (look.palette)
        widget->setPalette(look.palette());
    // QLabel is itself a QFrame, so it has to be tested first; the frame settings of a look
    // therefore never reach a label.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (look.alignment)
            label->setAlignment(look.alignment);
        if (look.plain_text)
            label->setTextFormat(Qt::PlainText);
    } else if (auto *frame = qobject_cast<QFrame *>(widget); frame && look.framed) {
        frame->setFrameShape(look.shape);
        frame->setFrameShadow(look.shadow);
    }
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->setEditable(look.editable);
        // The items are added empty to fix their number; form_set_texts fills them by position,
        // and setItemText does nothing for a position that does not exist.
        for (int i = 0; i < look.item_count; ++i)
            box->addItem(QString());
    }
    if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        bar->setOrientation(look.vertical ? Qt::Vertical : Qt::Horizontal);
        if (look.page_step > 0)
            bar->setPageStep(look.page_step);
    }
}

void form_set_texts(QWidget *widget, const char *context, const char *text, const FormLook &look)
{
    const auto tr = [context](const char *source) {
        return QCoreApplication::translate(context, source, nullptr);
    };
    if (text) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(tr(text));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(tr(text));
    }
    // Replacing texts in place keeps the item count and the current index. Without a list, item 7
    // reads "7".
    if (auto *box = qobject_cast<QComboBox *>(widget))
        for (int i = 0; i < look.item_count; ++i)
            box->setItemText(i, look.items ? tr(look.items[i])
                                           : tr(QByteArray::number(i).constData()));
}
