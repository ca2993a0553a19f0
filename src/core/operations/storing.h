#pragma once

// The steps of storing a weighing document that store_weighing.cpp and the
// writes of each mode (store_weighing_modes.cpp) share; not for other callers.

#include "core/operations/store_weighing.h"
#include "core/weighing/weighing_form.h"

#include <QString>
#include <QStringList>

class JournalScope;

namespace storing {

// Whether a text field is nothing but blanks.
bool blank(const QString &t);

// A message of the message table with the values of its %1, %2...
StoreResult::Error keyed(const char *key, const QStringList &args = {});
// One of storing's own texts.
StoreResult::Error own(StoreText text);

// The store's error alone, or under a headline.
StoreResult::Error caused_by(const StoreError &cause, bool with_detail = false,
                             StoreResult::Error headline = {});

// The headline of a record that could not be written to `path`.
StoreResult::Error not_stored_in(const QString &path);

// The weighing of a final weighing or an edit is no longer there.
StoreResult &gone(StoreResult &result, const WeighingRequest &r);

// The weighing a final weighing or an edit works on is still stored as the
// document was filled from it. Otherwise `result` says it is gone, or was
// changed on another station (whose change must not be overwritten).
bool still_as_loaded(const Station &station, const WeighingForm &form, StoreResult *result);

// One OK of the weighing document, as the steps of every mode share it.
struct Storing
{
    Storing(Station &station, const WeighingForm &form, const StoreHooks &hooks,
            StoreProgress &progress)
        : station(station), form(form), hooks(hooks), progress(progress)
    {
    }

    Station &station;
    const WeighingForm &form;
    const StoreHooks &hooks;
    StoreProgress &progress;
    const WeighingMode mode = form.request.mode;
    const int decimals = station.settings.Ilosc_miejsc_dziesietnych;
    StoreResult result;
    w_record closing; // the closing portion as the form gives it
    // A write of the mode that failed: the store's error under its headline.
    StoreResult::Error failure;
    // The first weighing's axles could not be read: stored without them.
    StoreResult::Error axle_problem;
    JournalScope *journal = nullptr; // while the operation is open
    bool masses_corrected = false;   // an edit of a finished weighing changed its masses

    w_record &record() { return result.record; }
    const WeighingRequest &request() const { return form.request; }
    const DataFolder &data() const { return station.data; }
};

// What the writes of a mode came to.
enum class Written
{
    Yes,     // every record file of the mode is staged in the operation
    No,      // a read or write failed: `failure` says why
    Stopped, // the weighing is gone or refused: `result` says so as it stands
};

// Stages the record files of the form's mode in the open operation.
Written write_records(Storing &s);

} // namespace storing
