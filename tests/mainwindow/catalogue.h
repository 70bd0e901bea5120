// The main window's object table (catalogue.txt), read once per test run.
#pragma once

#include "tests/support/form_catalogue.h"

#include <vector>

const std::vector<CatalogueRow> &catalogue();
