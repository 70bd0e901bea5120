/*
 * Turns a form's catalogue into rows and reports, as text lines, where a built dialog departs from
 * them. read_form_catalogue() converts the shared reader's rows and splits their look tags into a
 * map. form_differences() then finds each row's widget by object name, compares class, parent and
 * rectangle, and passes it to check_look() for font, palette and the properties of its widget
 * type. Two passes over the whole dialog follow, one for creation order and one for unlisted or
 * repeated names. An empty list means the form matches.
 */
#include "form_look_table.h"

#include "core/form_font.h"
#include "tests/support/form_catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <stdexcept>

namespace {

// The shared reader's row: the sixth cell, which it calls the slot, holds the
// look tags here.
FormCatalogueRow from_row(const CatalogueRow &read)
{
    // Every row is compared by exact rectangle later, so a row whose place is left to a layout
    // cannot be used and stops the reading.
    if (read.laid_out)
        throw std::runtime_error("catalogue row without a rectangle: " + read.name.toStdString());
    FormCatalogueRow row;
    row.name = read.name;
    row.class_name = read.class_name;
    row.parent = read.parent;
    row.rect = read.rect;
    row.has_text = read.has_caption;
    row.text = read.caption;
    for (const QString &tag : read.slot.split(' ', Qt::SkipEmptyParts)) {
        // A tag splits at its first '=': "font=9" is stored as "font" with "9", and a bare
        // "editable" as "editable" with an empty value. Bare tags are therefore tested with
        // contains(), not by value.
        const qsizetype eq = tag.indexOf('=');
        row.look.insert(eq < 0 ? tag : tag.left(eq), eq < 0 ? QString() : tag.mid(eq + 1));
    }
    return row;
}

QStringList expand_items(const QString &spec)
{
    // "0..100" expands to the 101 numbers from 0 to 100, both ends included; anything else is a
    // list separated by '/'. An empty spec yields one empty item rather than none.
    const QStringList range = spec.split("..");
    if (range.size() == 2) {
        QStringList items;
        for (int i = range[0].toInt(); i <= range[1].toInt(); ++i)
            items << QString::number(i);
        return items;
    }
    return spec.split('/');
}

QStringList items_of(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A shape name absent from this map reads as value 0, which is NoFrame, so a new shape used in a
// catalogue needs its entry here.
const QMap<QString, QFrame::Shape> kShapes = {
    {"NoFrame", QFrame::NoFrame}, {"Box", QFrame::Box}, {"StyledPanel", QFrame::StyledPanel}};
const QMap<QString, QFrame::Shadow> kShadows = {{"Plain", QFrame::Plain},
                                                {"Raised", QFrame::Raised}};

// Gathers the failed checks of one row, each line starting with the object's name, so one run
// shows all of a widget's differences instead of stopping at the first.
class Differences {
public:
    explicit Differences(const QString &name) : name(name) {}
    // `found` may be of any type that QString::arg() takes; enums are cast to int by the callers
    // for that reason.
    template <class T>
    void expect(bool ok, const char *what, const T &found)
    {
        if (!ok)
            lines << QString("%1: %2 (found %3)").arg(name, what).arg(found);
    }
    QString name;
    QStringList lines;
};

void check_look(QWidget *widget, const FormCatalogueRow &row,
                const QMap<QString, PaletteTable> &palettes, Differences &d)
{
    const auto &look = row.look;
    // Qt sets this attribute when a font is set on the widget itself, which tells an own font from
    // one inherited from the parent. WA_SetPalette below does the same for palettes. The check
    // runs both ways: an own font without a tag is a difference too.
    const bool own_font = widget->testAttribute(Qt::WA_SetFont);
    d.expect(own_font == look.contains("font"), "own font", own_font);
    if (look.contains("font")) {
        d.expect(widget->font() == form_font(look["font"].toInt()), "pixel size of the form's points",
                 widget->font().pixelSize());
        d.expect(!widget->font().bold(), "not bold", widget->font().bold());
    }
    const bool own_palette = widget->testAttribute(Qt::WA_SetPalette);
    d.expect(own_palette == look.contains("palette"), "own palette", own_palette);
    // A palette tag names an entry of `palettes`. A name without an entry reads as an empty table,
    // for which no colour is compared.
    if (look.contains("palette"))
        for (const QString &line : palette_differences(widget->palette(), palettes[look["palette"]]))
            d.lines << d.name + ": " + line;

    // QLabel derives from QFrame, so labels must be tested first; otherwise they would be checked
    // as plain frames and their text and alignment passed over.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Without an "align" tag the row means left and vertically centred, which is QLabel's own
        // default.
        const Qt::Alignment alignment = look.value("align") == "centre" ? Qt::AlignCenter
                                                                        : Qt::AlignLeft | Qt::AlignVCenter;
        d.expect(label->alignment() == alignment, "alignment", int(label->alignment()));
        const Qt::TextFormat format = look.contains("plain") ? Qt::PlainText : Qt::AutoText;
        d.expect(label->textFormat() == format, "text format", int(label->textFormat()));
        d.expect(label->frameShape() == QFrame::NoFrame, "no frame", int(label->frameShape()));
        if (row.has_text)
            d.expect(label->text() == row.text, "text", label->text());
    } else if (auto *frame = qobject_cast<QFrame *>(widget)) {
        // The value needs both halves, as in "Box/Raised", because f[1] is read without a check. A
        // frame without the tag must be NoFrame/Plain.
        const QStringList f = look.value("frame", "NoFrame/Plain").split('/');
        d.expect(frame->frameShape() == kShapes.value(f[0]), "frame shape", int(frame->frameShape()));
        d.expect(frame->frameShadow() == kShadows.value(f[1]), "frame shadow", int(frame->frameShadow()));
    }
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        d.expect(items_of(box) == expand_items(look.value("items")), "items",
                 items_of(box).join('/'));
        // Without an "index" tag nothing may be selected, since -1 is Qt's index for no current
        // item.
        d.expect(box->currentIndex() == look.value("index", "-1").toInt(), "current index",
                 box->currentIndex());
        d.expect(box->isEditable() == look.contains("editable"), "editable", box->isEditable());
        for (int i = 0; i < box->count(); ++i)
            d.expect(!box->itemData(i).isValid(), "no item data", i);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        d.expect(edit->text() == row.text, "text", edit->text());
        d.expect(edit->validator() == nullptr && edit->inputMask().isEmpty(), "free text",
                 edit->inputMask());
    }
    if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        d.expect(check->text() == row.text, "text", check->text());
        d.expect(!check->isChecked() && !check->isTristate(), "unchecked, two-state",
                 check->isChecked());
    }
    if (auto *buttons = qobject_cast<QDialogButtonBox *>(widget)) {
        d.expect(buttons->standardButtons() == (QDialogButtonBox::Ok | QDialogButtonBox::Cancel),
                 "OK and Cancel", int(buttons->standardButtons()));
        d.expect(buttons->orientation() == Qt::Horizontal, "horizontal", int(buttons->orientation()));
        d.expect(buttons->centerButtons() == look.contains("centred"), "centred buttons",
                 buttons->centerButtons());
    }
    if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        d.expect(bar->orientation() == (look.contains("vertical") ? Qt::Vertical : Qt::Horizontal),
                 "orientation", int(bar->orientation()));
        // 10 is Qt's default page step, so the catalogue only has to name others.
        d.expect(bar->pageStep() == look.value("page", "10").toInt(), "page step", bar->pageStep());
        d.expect(!bar->invertedAppearance(), "default direction", bar->invertedAppearance());
    }
    d.expect(widget->toolTip().isEmpty() && widget->styleSheet().isEmpty(),
             "no tool tip or style sheet", widget->styleSheet());
}

}  // namespace

std::vector<FormCatalogueRow> read_form_catalogue(const char *path)
{
    std::vector<FormCatalogueRow> rows;
    for (const CatalogueRow &read : read_catalogue(QString::fromLocal8Bit(path)))
        rows.push_back(from_row(read));
    return rows;
}

QStringList palette_differences(const QPalette &palette, const PaletteTable &table)
{
    QStringList lines;
    for (const PaletteColour &c : table) {
        // The colour is compared even where the expected style is none, because a QBrush without a
        // pattern still carries a colour.
        const QBrush &brush = palette.brush(c.group, c.role);
        const Qt::BrushStyle style = c.brush ? Qt::SolidPattern : Qt::NoBrush;
        if (brush.color() != c.colour || brush.style() != style)
            lines << QString("role %1 group %2: %3 style %4, expected %5 style %6")
                         .arg(int(c.role)).arg(int(c.group))
                         .arg(brush.color().name(QColor::HexArgb)).arg(int(brush.style()))
                         .arg(c.colour.name(QColor::HexArgb)).arg(int(style));
    }
    return lines;
}

QStringList form_differences(QDialog *dialog, const std::vector<FormCatalogueRow> &rows,
                             const QMap<QString, PaletteTable> &palettes)
{
    QStringList lines;
    QStringList listed;
    // The listed children of each parent, in row order. Missing widgets are entered as well, so an
    // absent object can produce a line here and a second one in the creation order check.
    QMap<QString, QStringList> children_in_order;
    for (const FormCatalogueRow &row : rows) {
        listed << row.name;
        children_in_order[row.parent] << row.name;
        Differences d(row.name);
        // findChild() searches all descendants, so a widget under the wrong parent is still found
        // and reported by the parent check, not as missing.
        QWidget *widget = dialog->findChild<QWidget *>(row.name);
        if (!widget) {
            lines << row.name + ": missing";
            continue;
        }
        d.expect(row.class_name == widget->metaObject()->className(), "class",
                 widget->metaObject()->className());
        const QString parent = widget->parent() == dialog ? dialog->objectName()
                                                           : widget->parent()->objectName();
        d.expect(parent == row.parent, "parent", parent);
        d.expect(widget->geometry() == row.rect, "rectangle",
                 QString("%1, %2, %3, %4").arg(widget->x()).arg(widget->y())
                     .arg(widget->width()).arg(widget->height()));
        check_look(widget, row, palettes, d);
        lines << d.lines;
    }
    // Creation order: each parent's listed children appear in file order.
    for (auto it = children_in_order.begin(); it != children_in_order.end(); ++it) {
        QObject *parent = it.key() == dialog->objectName()
                              ? dialog : dialog->findChild<QObject *>(it.key());
        // Nothing is lost by skipping: if no object has the parent's name, each of its rows was
        // already reported above as missing or as having another parent.
        if (!parent)
            continue;
        QStringList made;
        // children() keeps the order in which children were added. Children that are not listed
        // are left out, so Qt's helpers between them do not disturb the comparison. With rows A, B
        // and a form that makes B first, the line reads "B A".
        for (QObject *child : parent->children())
            if (it.value().contains(child->objectName()))
                made << child->objectName();
        if (made != it.value())
            lines << it.key() + ": children made in the order " + made.join(' ');
    }
    // Nothing the table does not list (Qt's own helpers are unnamed or qt_...).
    QStringList named;
    for (QWidget *widget : dialog->findChildren<QWidget *>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            named << widget->objectName();
    // The count catches two widgets sharing one name, of which findChild() above could have
    // checked only one. Such a name is reported once for each widget bearing it.
    for (const QString &name : named)
        if (!listed.contains(name) || named.count(name) != 1)
            lines << name + ": not listed once";
    return lines;
}
