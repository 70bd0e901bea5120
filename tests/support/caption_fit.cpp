/*
 * Searches a tree of Qt widgets for captions that are cut off or hard to read, and returns one
 * line of text per finding, so an empty list means nothing was found. clipped_captions has
 * captions_of measure each widget's texts and the space the style leaves them, and compares the
 * two sizes. faint_captions compares a caption's palette colour with the background showing behind
 * it. Sizes are read from the widgets as they stand, so they must have been laid out before the
 * call.
 */
#include "tests/support/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <cmath>

namespace {

// Stands for no limit in either direction when text is measured on an unwrapped line.
constexpr int kUnbounded = 100000;

// One text with the size it takes up and the rectangle it may use. A combo box gives one of these
// per item.
struct Caption {
    QString text;
    QSize needed;
    QRect room;
};

// Leaves the text as it is drawn, since a shortcut marker takes no width. The doubled "&&" is set
// aside first, because removing every "&" would lose the literal one too: "Save && E&xit" becomes
// "Save & Exit".
QString without_mnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

// The extent of plain text set in `font`, wrapped at `wrap_width` when given.
QSize text_extent(const QFont &font, const QString &text, int wrap_width = 0)
{
    const QFontMetrics fm(font);
    // Wrapping breaks between words only, so a single word wider than the room still gives a width
    // that counts as clipped.
    const int flags = wrap_width > 0 ? Qt::TextWordWrap : 0;
    return fm.boundingRect(QRect(0, 0, wrap_width > 0 ? wrap_width : kUnbounded, kUnbounded),
                           flags, without_mnemonic(text)).size();
}

QSize rich_text_extent(const QFont &font, const QString &html, int wrap_width)
{
    QTextDocument document;
    document.setDefaultFont(font);
    // The document's default margin would be added to the size on all sides.
    document.setDocumentMargin(0);
    document.setHtml(html);
    // Without a wrap width the document is set to its ideal width, so that the size follows the
    // text and not a default layout width.
    if (wrap_width > 0)
        document.setTextWidth(wrap_width);
    else
        document.setTextWidth(document.idealWidth());
    // The size is rounded to whole pixels, so a height of 20.4 counts as 20.
    return document.size().toSize();
}

// The room QLabel leaves its text: the contents rectangle less its margin
// and indent (half an "x" beside a frame when the indent is left to Qt).
QRect label_room(const QLabel *label)
{
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    // The indent is taken from the edge the text is aligned to, and centred text loses nothing. An
    // unframed label whose indent is left to Qt keeps its whole rectangle.
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        else if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        else if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

void label_captions(const QLabel *label, QList<Caption> &out)
{
    // A label showing a pixmap has no text to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    const QRect room = label_room(label);
    // A wrapping label with no width left passes 0 or less here. Its text is then measured
    // unwrapped and still comes out larger than the room.
    const int wrap = label->wordWrap() ? room.width() : 0;
    // Automatic format is settled with the same test Qt offers for telling rich text from plain,
    // because tags measured as plain text would make the caption far too wide.
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QSize needed = rich ? rich_text_extent(label->font(), label->text(), wrap)
                              : text_extent(label->font(), label->text(), wrap);
    out.append({label->text(), needed, room});
}

// Rebuilds the option the style needs, as QPushButton's own initStyleOption is protected. The flat
// and default flags are copied because a style may leave different margins for them.
QStyleOptionButton button_option(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    return option;
}

void button_captions(const QAbstractButton *button, QList<Caption> &out)
{
    if (button->text().isEmpty())
        return;
    const QStyleOptionButton option = button_option(button);
    // Buttons that are neither check boxes nor radio buttons, tool buttons included, are measured
    // as push buttons.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    QRect room = button->style()->subElementRect(contents, &option, button);
    // A push button's icon sits left of its text, four pixels apart.
    if (contents == QStyle::SE_PushButtonContents && !button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    out.append({button->text(), text_extent(button->font(), button->text()), room});
}

void combo_captions(const QComboBox *box, QList<Caption> &out)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    // The style draws the label one pixel inside the edit field on each side.
    const QRect room = box->style()
                           ->subControlRect(QStyle::CC_ComboBox, &option,
                                            QStyle::SC_ComboBoxEditField, box)
                           .adjusted(1, 0, -1, 0);
    // All the items are checked, not just the current one, because whichever is chosen later is
    // shown in the same field.
    for (int i = 0; i < box->count(); ++i) {
        QRect item_room = room;
        if (!box->itemIcon(i).isNull())
            item_room.setLeft(item_room.left() + box->iconSize().width() + 4);
        out.append({box->itemText(i), text_extent(box->font(), box->itemText(i)), item_room});
    }
}

void group_captions(const QGroupBox *group, QList<Caption> &out)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box takes its place beside the title, so leaving it out would put the label's
    // rectangle in the wrong position.
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    // The label's rectangle is sized to the title; it must lie inside the box.
    const QRect room = label.intersected(group->rect());
    out.append({group->title(), text_extent(group->font(), group->title()), room});
}

// Picks the measurement by widget type. Other kinds of widget give an empty list and so are never
// reported.
QList<Caption> captions_of(const QWidget *widget)
{
    QList<Caption> captions;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        label_captions(label, captions);
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        button_captions(button, captions);
    else if (auto *box = qobject_cast<const QComboBox *>(widget))
        combo_captions(box, captions);
    else if (auto *group = qobject_cast<const QGroupBox *>(widget))
        group_captions(group, captions);
    return captions;
}

QString size_text(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

QStringList clipped_captions(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren returns descendants only, so the root is added by hand.
    widgets.prepend(root);
    QStringList clipped;
    for (const QWidget *widget : widgets) {
        for (const Caption &c : captions_of(widget)) {
            // A text that exactly fills its room fits. Hidden widgets are checked as well, since
            // nothing here asks whether a widget is visible.
            if (c.needed.width() <= c.room.width() && c.needed.height() <= c.room.height())
                continue;
            // The strings are filled in by a single call, so a "%1" inside a caption is not taken
            // for a placeholder. QFontInfo gives the font in actual use, which can differ from the
            // one requested.
            clipped << QStringLiteral("%1 (%2, %3 px %4): \"%5\" needs %6, has %7")
                           .arg(widget->objectName(), QLatin1String(widget->metaObject()->className()),
                                QString::number(QFontInfo(widget->font()).pixelSize()),
                                QFontInfo(widget->font()).family(), c.text, size_text(c.needed),
                                size_text(c.room.size()));
        }
    }
    return clipped;
}

namespace {

// Relative luminance of an sRGB colour.
double luminance(const QColor &colour)
{
    auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Black and white
// give 1.05 / 0.05 = 21 and equal colours give 1. The 0.05 also keeps the divisor above zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A style sheet applies to the widget's children too, and the colours it draws need not be those
// in the palette, so the parents are searched as well.
bool styled(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

// What shows behind a widget: the first of it and its parents that fills its
// background, or the window.
QColor background_of(const QWidget *widget)
{
    const QWidget *w = widget;
    // The walk ends at the window or at a widget without a parent, so there is always a palette to
    // take the colour from.
    while (!w->autoFillBackground() && !w->isWindow() && w->parentWidget())
        w = w->parentWidget();
    return w->palette().color(w->backgroundRole());
}

// Accepts labels with text and check boxes or radio buttons, whose captions stand on the
// background behind them. Push buttons and combo boxes are left out.
bool has_caption(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() && label->pixmap().isNull();
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        return !static_cast<const QAbstractButton *>(widget)->text().isEmpty();
    return false;
}

}  // namespace

QStringList faint_captions(QWidget *root, double min_ratio)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList faint;
    for (const QWidget *widget : widgets) {
        if (!has_caption(widget) || styled(widget))
            continue;
        const QColor text = widget->palette().color(widget->foregroundRole());
        const QColor back = background_of(widget);
        const double ratio = contrast(text, back);
        // A ratio equal to the minimum passes. The printed figure is rounded to two places, so
        // with a minimum of 4.5 a ratio of 4.496 is reported as 4.50.
        if (ratio < min_ratio)
            faint << QStringLiteral("%1: %2 on %3, contrast %4")
                         .arg(widget->objectName(), text.name(), back.name())
                         .arg(ratio, 0, 'f', 2);
    }
    return faint;
}
