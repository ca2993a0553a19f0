#pragma once

#include "core/app/station.h"
#include "core/store/record.h"
#include "core/weighing/weighing_form.h"

#include <QList>
#include <QString>

#include <functional>

// Storing the weighing document on OK: the record is built from the form,
// the mandatory fields are tested, the printouts offered, the record files
// written by mode, the stock corrected and the vehicle learned.

// The printouts storing offers before anything is written. Each returns
// false when the operator cancelled it; nothing is stored then.
struct StoreHooks
{
    std::function<bool(const w_record &record, const QList<w_record> &entries)> print_document;
    std::function<bool(const w_record &record)> print_ticket;
};

// Carried across the OK presses of one showing of the dialog, so that a
// weighing already written is never written a second time.
struct StoreProgress
{
    bool record_stored = false;
    int entries_stored = 0; // portions of a final weighing written to the month's entry file
    bool stock_done = false;
};

struct StoreResult
{
    enum Status
    {
        Stored,       // everything done; the dialog closes with OK
        NotStored,    // a check failed, a printout was cancelled or a write failed
        StoredPartly, // the weighing is stored; learning the vehicle failed
    };
    enum Field
    {
        NoField,
        Registry,
        MaterialCode,
        MaterialName,
        ClientCode,
        ClientName
    };

    Status status = NotStored;
    QString message; // an error to show; empty for a cancelled printout
    Field focus = NoField;
    w_record record;
    QList<w_record> entries; // a final weighing of several portions
};

// Builds the record the form describes (no checks).
w_record record_from_form(const WeighingForm &form, const Station &station);

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress);

// The line of a record file whose document number (field 2) and first-weighing
// time (field 8) equal these texts; empty when there is none.
QString find_record_line(const QString &path, const QString &weight_doc, const QString &time_in);

// The monthly file of a second-weighing time text: its characters 1 to 4 and
// 6 to 7 ("2011-03-15, ..." gives 201103.txt).
QString month_file_path_of_text(const DataFolder &data, const QString &time_out);

// After a stored final weighing: the open record and its entries leave the
// yard (plac.txt, plac_p.txt). False with `error` when a file could not be changed.
bool remove_open_weighing(const Station &station, const QString &weight_doc, const QString &time_in,
                          const QString &registry, QString *error);
