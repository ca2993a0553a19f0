#pragma once

#include "core/reports/report.h"
#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/store_error.h"

#include <QList>

// A listed weighing found again in its monthly file, with its portions,
// to print its document or ticket once more.
struct ReprintWeighing
{
    enum Status
    {
        Found,
        NotFound, // not a weighing (the totals row), or no longer in its file
        Failed    // a file could not be read; `error` says which and where
    };
    Status status = NotFound;
    w_record record;
    QList<w_record> entries; // none when the month has no entry file
    StoreError error;
};

// Looks the list row up by its document number and registration in the
// monthly file it was read from, and reads its entries there.
ReprintWeighing find_weighing_to_reprint(const DataFolder &data, const Report &report, int row);
