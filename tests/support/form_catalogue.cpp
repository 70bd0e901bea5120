/*
 * Reads a form's object table into rows and holds a built form against them with gtest checks.
 * read_catalogue hands each line of content to parse, which throws on a malformed row, so a bad
 * table never yields a partial list. expect_form_matches then looks each row up by object name,
 * and finally goes the other way, for named widgets that no row lists.
 */
#include "tests/support/form_catalogue.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

CatalogueRow parse(const QString &line)
{
    // A caption cannot hold a "|": it would make a seventh cell, and the row would be refused.
    const QStringList cells = line.split('|');
    if (cells.size() != 6)
        throw std::runtime_error("catalogue row without six cells: " + line.toStdString());
    CatalogueRow row;
    row.name = cells[0].trimmed();
    row.class_name = cells[1].trimmed();
    row.parent = cells[2].trimmed();
    const QString rect = cells[3].trimmed();
    row.laid_out = rect == "laid out";
    if (!row.laid_out) {
        const QStringList n = rect.split(',');
        if (n.size() != 4)
            throw std::runtime_error("catalogue rectangle without four numbers: " + line.toStdString());
        row.rect = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    const QString caption = cells[4].trimmed();
    row.has_caption = caption != "-";
    // The quotes are dropped: "Stop", six characters with them, gives the four from index 1. A
    // cell of "" is an empty caption that is still checked, while - leaves the caption unchecked.
    if (row.has_caption)
        row.caption = caption.mid(1, caption.size() - 2);
    const QString slot = cells[5].trimmed();
    if (slot != "-")
        row.slot = slot;
    return row;
}

QString caption_of(QObject *object)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->text();
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    // Unlike an empty string, this cannot pass for an empty caption in the table.
    return "<no caption>";
}

}  // namespace

std::vector<CatalogueRow> read_catalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::vector<CatalogueRow> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            rows.push_back(parse(line));
    }
    return rows;
}

void expect_form_matches(QObject *root, const std::vector<CatalogueRow> &rows)
{
    QSet<QString> listed;
    for (const CatalogueRow &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        listed.insert(row.name);
        // The search covers all descendants but not `root` itself, so `root` can be named as a
        // parent but not have a row.
        QObject *object = root->findChild<QObject *>(row.name);
        // A failed ASSERT returns from the function: later rows and the search for unlisted
        // widgets are then skipped.
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->metaObject()->className(), row.class_name.toLatin1().constData());
        ASSERT_NE(object->parent(), nullptr);
        EXPECT_EQ(object->parent()->objectName(), row.parent);
        if (!row.laid_out) {
            // Only widgets have a geometry, so the row of a QAction must say "laid out".
            auto *widget = qobject_cast<QWidget *>(object);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->geometry(), row.rect);
        }
        if (row.has_caption) {
            EXPECT_EQ(caption_of(object), row.caption);
        }
    }
    QStringList unlisted;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // Qt's own helper widgets are named qt_... or not at all.
        if (!name.isEmpty() && !name.startsWith("qt_") && !listed.contains(name))
            unlisted << name;
    }
    EXPECT_EQ(unlisted.join(' ').toStdString(), "");
}
