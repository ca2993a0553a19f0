#pragma once

#include "core/print/table_printout.h"
#include "core/settings/messages.h"

#include <QString>
#include <QStringList>

// The printout of the main window's list of open weighings (vehicles on the
// yard). `list_caption` is the list's label as the window shows it, which
// becomes the page title.
TableDescription open_weighings_table(const MessageTable &messages, const QString &list_caption);

// The cells of the open list for one line of plac.txt: the fields' texts
// exactly as stored, in the list's column order (document number,
// registration, first weighing time, first mass, client, material, net price,
// VAT, gross price, driver, remarks).
QStringList open_weighing_cells(const QString &record_line);
