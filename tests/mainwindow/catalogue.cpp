/*
 * Parses the object table on first call, then shares it.
 */
#include "catalogue.h"

const std::vector<CatalogueRow> &catalogue()
{
    static const std::vector<CatalogueRow> rows = read_catalogue(QStringLiteral(ORVEX_CATALOGUE_FILE));
    return rows;
}
