#pragma once

#include "core/masterdata/master_lists.h"

#include <QChar>
#include <QList>
#include <QString>

// The clipboard texts of the three master data windows: a heading line, then
// one line per row of the list in its current order, cells joined by tabs
// and every line ended by CR LF.

QString clients_clipboard_text(const QList<ClientRow> &rows);

// The state marker first (" <0 ", " <n " or four blanks), then the cells. The
// prices, the masses and a VAT rate that is a number carry the system's
// decimal separator, so that a spreadsheet reads them as numbers.
QString materials_clipboard_text(const QList<MaterialRow> &rows, int decimals,
                                 QChar decimal_separator);

// The eleven cells as listed; the tare keeps its ".".
QString vehicles_clipboard_text(const QList<VehicleRow> &rows);
