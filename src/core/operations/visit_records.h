#pragma once

#include "core/operations/store_weighing.h"
#include "core/store/record_file.h"
#include "core/weighing/material_table.h"
#include "core/weighing/weighing_form.h"

#include <QList>
#include <QString>

// The records a visit of several portions or materials is stored as: the
// open record that moves on after each intermediate weighing, and the
// summary record with its entries that the final weighing writes.

// The finished record of a visit with portions; `all` gets the entries with
// the closing portion last.
w_record summary_of(const w_record &closing, const Entries &read, QList<w_record> *all);

w_record open_after_portion(const w_record &portion, const QString &first_vat);

// False, with what the operator is told, when the portion would leave no
// place for the closing one among the kMaxEntries of a visit.
bool room_for_portion(WeighingMode mode, const w_record &portion, const Entries &read,
                      StoreResult::Error *error);

// False, with what the operator is told, for a table on a visit weighed in
// portions.
bool table_fits_visit(const WeighingForm &form, const Entries &read, StoreResult::Error *error);

// The finished record of a weighing split among the materials of a table;
// `all` gets one entry per row.
w_record split_record(const w_record &closing, const QList<MaterialTableRow> &table,
                      QList<w_record> *all);
