#pragma once

#include "core/print/print_record.h"
#include "core/station/station.h"
#include "core/store/record.h"
#include "core/weighing/weighing_form.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// Storing the weighing document on OK: the record is built from the form,
// the mandatory fields are tested, the printouts offered, the record files
// written by mode, the stock corrected and the vehicle learned.

// The printouts storing offers before anything is written. Each returns
// false when the operator cancelled it; nothing is stored then.
struct StoreResult;

struct StoreHooks
{
    std::function<bool(const w_record &record, const QList<w_record> &entries,
                       const AxleData &axles)>
        print_document;
    std::function<bool(const w_record &record)> print_ticket;
    // Told once when the weighing is in the record files (remote log,
    // camera pictures). They may not fail or delay the weighing: whatever
    // they do that can take time they do elsewhere.
    std::vector<std::function<void(const WeighingForm &form, const StoreResult &result)>>
        after_store;
};

// Carried across the OK presses of one showing of the dialog, so that a
// weighing already written is never written a second time and a number
// once taken is the one printed and stored.
struct StoreProgress
{
    int number = 0;             // the document number taken for a new document; 0: none yet
    bool record_stored = false; // the record and every file of its operation
    bool stock_done = false;
    bool learned = false;   // the vehicle (and trailer) learned
    bool announced = false; // the after-store listeners were told
};

struct StoreResult
{
    enum Status
    {
        Stored,       // everything done; the dialog closes with OK
        NotStored,    // a check failed, a printout was cancelled or a write failed
        StoredPartly, // the weighing is stored; the stock or learning the vehicle failed
        Gone,         // the weighing to finish or edit is no longer there; nothing stored
    };
    enum Field
    {
        NoField,
        WeightDoc,
        Registry,
        MaterialCode,
        MaterialName,
        ClientCode,
        ClientName,
        WeightDirty,
        PriceNet
    };

    Status status = NotStored;
    QString message; // an error to show; empty for a cancelled printout
    Field focus = NoField;
    w_record record;
    QList<w_record> entries; // a final weighing of several portions
    AxleData axles;          // a final or single weighing: both weighings' axles
};

// Builds the record the form describes (no checks).
w_record record_from_form(const WeighingForm &form, const Station &station);

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress);
