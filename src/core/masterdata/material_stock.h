#pragma once

#include "core/masterdata/master_file.h"

// Adds a signed amount (in mass units) to the stock of every material line
// named `name` exactly. A line whose stock does not read as a number keeps
// its text: it is reported (file and line) and the call fails, while the
// other lines of the name are still updated. Write failures carry the steps
// 3 and 4; a missing file changes nothing.
MasterStatus material_stock_add(const QString &path, const QString &name, double amount,
                                int decimals, StoreError *error = nullptr);
