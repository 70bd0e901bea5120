// A dialog form's object table (one hand-transcribed file per form), and the
// check of a built form against it: class, parent, creation order, rectangle,
// text and look of every object, and nothing the table does not list.
#pragma once

#include <QColor>
#include <QMap>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QDialog;

struct FormCatalogueRow {
    QString name;
    QString class_name;
    QString parent;
    QRect rect;
    bool has_text = false;
    QString text;
    QMap<QString, QString> look;  // tag -> value ("" for tags without one)
};

std::vector<FormCatalogueRow> read_form_catalogue(const char *path);

// One colour of a palette as the form's tables give it.
struct PaletteColour {
    QPalette::ColorRole role;
    QPalette::ColorGroup group;
    QColor colour;
    bool brush = true;  // false: brush style none
};
using PaletteTable = std::vector<PaletteColour>;

// Differences between the palette and the table, one line each.
QStringList palette_differences(const QPalette &palette, const PaletteTable &table);

// Every difference between the dialog's objects and the rows, one line
// each; palettes named by the rows' palette tags.
QStringList form_differences(QDialog *dialog, const std::vector<FormCatalogueRow> &rows,
                             const QMap<QString, PaletteTable> &palettes);
