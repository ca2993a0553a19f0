#pragma once

#include "core/print/print_record.h"
#include "core/station/station.h"
#include "core/store/record.h"
#include "core/weighing/weighing_change.h"
#include "core/weighing/weighing_form.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    // Called inside the operation that stores a final or single weighing,
    // after its records: what it writes with the store's routines goes in
    // with the weighing, all or nothing (the webhooks' outbox), so a crash
    // never leaves one without the other. It may not wait or ask. A failure
    // stores nothing, as a failed write of the weighing's own files does.
    std::function<Result(const w_record &record)> within_store;
    // Called inside the operation of every weighing but an edit, before
    // within_store: the picked captured weighing is taken with it (and
    // refused when it is gone), so no capture is weighed twice.
    std::function<Result(const w_record &record)> within_every_store;
    // Called inside the operation of an edit of a finished weighing, after
    // its records, as within_store is for a stored one: the change goes out
    // with the edit or not at all.
    std::function<Result(const w_record &record, WeighingChange change)> within_change;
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

// Storing's own texts, which the message table has no key for (Polish only).
enum class StoreText
{
    None,
    RegistryEmpty,        // an intermediate weighing without a registration
    TableWithDeduction,   // a split weighing with a deduction
    TableMassMissing,     // the table does not account for the whole net
    PortionsFull,         // args: document, registration, portions so far, most portions
    TableWithPortions,    // a table on a visit weighed in portions
    YardNotReachable,     // the open weighings could not be written
    VehiclesNotReachable, // the vehicle could not be learned
    TrailersNotReachable, // the trailer could not be learned
    AxlesNotRead,         // the first weighing's axles could not be read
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

    // What storing tells the operator, as keys and values: a message of the
    // message table (`key`) or one of storing's own texts (`text`), with
    // the values of its %1, %2...; then the store's own problem it is about
    // (`cause`: file, line, message key), with the system's words when
    // `with_detail`. The text is made where it is shown (store_result_text),
    // so a translated message table words it too. Empty for a cancelled
    // printout and for a weighing stored whole.
    struct Error
    {
        QString key;
        StoreText text = StoreText::None;
        QStringList args;
        StoreError cause;
        bool with_detail = false;

        bool ok() const { return key.isEmpty() && text == StoreText::None && cause.ok(); }
    };

    Status status = NotStored;
    Error error;
    Field focus = NoField;
    w_record record;
    QList<w_record> entries; // a final weighing of several portions
    AxleData axles;          // a final or single weighing: both weighings' axles
};

// The operator's text of what storing tells: its own or the message
// table's words, then the store's error, a line apart.
QString store_result_text(const MessageTable &messages, const StoreResult::Error &error);

// Builds the record the form describes (no checks).
w_record record_from_form(const WeighingForm &form, const Station &station);

StoreResult store_weighing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
                           StoreProgress &progress);
