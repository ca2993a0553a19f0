#pragma once

#include "core/masterdata/master_lists.h"
#include "core/print/table_printout.h"
#include "core/settings/messages.h"

#include <QList>
#include <QStringList>

// The table printouts of the clients, materials and vehicles windows: the
// page frame of every table printout, with the columns of each list. The
// rows are the list's rows in its current order.

TableDescription clients_table(const MessageTable &messages);
QList<QStringList> clients_table_rows(const QList<ClientRow> &rows);

TableDescription materials_table(const MessageTable &messages);
QList<QStringList> materials_table_rows(const QList<MaterialRow> &rows, int decimals);

TableDescription vehicles_table(const MessageTable &messages);
QList<QStringList> vehicles_table_rows(const QList<VehicleRow> &rows);
