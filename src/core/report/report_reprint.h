#pragma once

#include "core/report/report.h"
#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <QList>

// A listed weighing found again in its monthly file, with its portions,
// to print its document or ticket once more.
struct ReprintWeighing
{
    w_record record;
    QList<w_record> entries; // none when the month has no entry file
};

// Looks the list row up by its document number and registration in the
// monthly file it was read from, and reads its entries there. Gone when the
// row is no weighing (the totals row) or the weighing is no longer in its
// file; Failed when a file cannot be read (the error says which and where).
Result find_weighing_to_reprint(const DataFolder &data, const Report &report, int row,
                                ReprintWeighing *out);

// The portions of a stored weighing (a final or single one), read from the
// monthly file of its second weighing: none for a weighing of one material.
// Failed when the file cannot be read.
Result read_stored_portions(const DataFolder &data, const w_record &record,
                            QList<w_record> *portions);
