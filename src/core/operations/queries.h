#pragma once

#include "core/masterdata/master_lists.h"
#include "core/masterdata/vehicle_lookup.h"
#include "core/scale/auto_capture.h"
#include "core/station/station.h"
#include "core/store/text_file.h"
#include "core/store/visit_file.h"
#include "core/weighing/material_table.h"

#include <QString>
#include <QStringList>

// What the windows read from the data folder, named by what it is rather
// than by its file, so that only core knows where each thing is kept.
// Reads take no lock: each file is read whole and is always either its old
// or its new content.

// The word lists of the weighing document.
enum class WordList
{
    Packaging, // opakowanie.txt
    Places,    // miasto.txt
    Remarks,   // info.txt
};
QString word_list_file(const Station &station, WordList list);
// In the order of the lists (list_text_compare); a missing file is an empty
// list. Failed, with no words, when the file is there but cannot be read.
Result word_list(const Station &station, WordList list, QStringList *words);

// The VAT rates offered by the material editor and the weighing document:
// those of vat.txt, or "0" alone when it holds none (so a rate can always be
// chosen and stored); Missing, with "0", when vat.txt does not exist.
// Failed, with no rates, when it is there but cannot be read: a list with a
// default in it would store a rate of 23 as 0.
Result vat_choices(const Station &station, QStringList *rates);

Result client_rows(const Station &station, const QString &filter, QList<ClientRow> *rows);
Result material_rows(const Station &station, const QString &filter, QList<MaterialRow> *rows,
                     QList<StoreError> *problems = nullptr);
Result vehicle_rows(const Station &station, const QString &filter, QList<VehicleRow> *rows);

// What the vehicles file knows of a registration typed in the document.
VehicleLookup known_vehicle(const Station &station, const QString &registry,
                            const QString &driver = {});
// The stored tare of a vehicle and trailer; 0 when there is none.
// The stored tare of the pair (0 when none); Failed when the tare file
// cannot be read, so that no weighing takes 0 for it.
Result stored_tare(const Station &station, const QString &registry, const QString &trailer,
                   double *tare);

// The counter a new document's number is proposed from (with its reset
// rule); the number itself is taken on OK (reserve_document_number).
// Failed, with the counter as it was, when nast_dok.txt cannot be read.
Result load_document_counter(Station &station);

// The automatically captured weighings, in file order; a missing file is none. A line that does not
// hold a time and a mass is left out, and the first such line is reported (file and line) in the
// result's error while the result stays Done.
Result captured_weighings(const Station &station, QList<CapturedRow> *rows);

// The visits of the lane's platform that began on the days from `from` to `to`.
Result lane_visits(const Station &station, const QDate &from, const QDate &to,
                   QList<Visit> *visits);

// Prices the rows of a material table from material.txt: the line with the
// row's code and name, or prices of 0 when there is none.
// Failed, with the rows as they were, when material.txt cannot be read: a
// table priced at 0 would be stored so.
Result price_material_table(const Station &station, QList<MaterialTableRow> *rows);
