// The main window's object table (catalogue.txt), read once per test run.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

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

const std::vector<CatalogueRow> &catalogue();
