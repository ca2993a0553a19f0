#pragma once

#include "core/store/result.h"

// Adds a signed amount (in mass units) to the stock of every material line
// named `name` exactly, all of them or none: a line of the name whose stock
// does not read as a number is reported (file and line) and the file stays
// as it was. Write failures carry the steps 3 and 4; a missing file is
// Missing and changes nothing.
Result material_stock_add(const QString &path, const QString &name, double amount, int decimals);
