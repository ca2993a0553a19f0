#pragma once

#include "core/store/store_error.h"

// What a read or a change of the data folder came to. Every core function
// that can fail on a file says so with this value; windows show it and never
// guess from a file what happened.
struct Result
{
    enum Status
    {
        Done,
        Missing, // the file does not exist; nothing was read or changed
        Gone,    // what was to be changed or found is not there (another station); nothing changed
        Failed,  // `error` says why; nothing changed
    };

    Status status = Done;
    // Failed: the message, file and line. Done: may hold a problem that was
    // passed over (an unreadable line a list left out), for the journal.
    StoreError error;
    int affected = 0; // lines replaced, removed or read

    bool ok() const { return status == Done; }
    bool failed() const { return status == Failed; }

    static Result done(int affected = 0) { return {Done, {}, affected}; }
    static Result missing(const QString &file)
    {
        return {Missing, StoreError::of_file(file, QStringLiteral("Brak pliku")), 0};
    }
    static Result gone() { return {Gone, {}, 0}; }
    static Result failed(const StoreError &error) { return {Failed, error, 0}; }
};
