#include "catalogue.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>

namespace {

CatalogueRow parse(const QString &line)
{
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
        row.rect = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    const QString caption = cells[4].trimmed();
    row.has_caption = caption != "-";
    if (row.has_caption)
        row.caption = caption.mid(1, caption.size() - 2);
    const QString slot = cells[5].trimmed();
    if (slot != "-")
        row.slot = slot;
    return row;
}

std::vector<CatalogueRow> read()
{
    QFile file(QStringLiteral(ORVEX_CATALOGUE_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " ORVEX_CATALOGUE_FILE);
    std::vector<CatalogueRow> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            rows.push_back(parse(line));
    }
    return rows;
}

}  // namespace

const std::vector<CatalogueRow> &catalogue()
{
    static const std::vector<CatalogueRow> rows = read();
    return rows;
}
