// Object tables of the program's forms, written by hand from their layout
// tables: one row per object, read from a text file, and a check of a built
// form against them.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QObject;

struct CatalogueRow {
    QString name;
    QString class_name;
    QString parent;
    bool laid_out = false;   // placed by a layout or the window, no fixed rectangle
    QRect rect;
    bool has_caption = false;
    QString caption;
    QString slot;            // empty: nothing connected
};

// Rows "name | class | parent | x, y, w, h (or laid out) | "caption" (or -) |
// slot (or -)"; blank lines and lines starting with "#" are skipped. Throws
// when the file cannot be read or a row has not six cells.
std::vector<CatalogueRow> read_catalogue(const QString &path);

// Every row's object exists under `root` with its class, parent (by name;
// the root's own name for its direct children), rectangle and caption, and
// `root` holds no named widget the table does not list.
void expect_form_matches(QObject *root, const std::vector<CatalogueRow> &rows);
