#pragma once

#include "core/store/store_error.h"

// What one change of the data folder came to. Windows show it; they never
// guess from a file what happened.
struct OpResult
{
    enum Status
    {
        Done,
        Missing, // the file the change needs does not exist; nothing changed
        Gone,    // what was to be changed is no longer there (another station); nothing changed
        Failed,  // `error` says why; nothing changed
    };

    Status status = Done;
    StoreError error; // Failed: the message, file and line
    int affected = 0; // lines replaced or removed

    bool ok() const { return status == Done; }

    static OpResult done(int affected = 0) { return {Done, {}, affected}; }
    static OpResult missing(const QString &file)
    {
        return {Missing, StoreError::of_file(file, QStringLiteral("Brak pliku")), 0};
    }
    static OpResult gone() { return {Gone, {}, 0}; }
    static OpResult failed(const StoreError &error) { return {Failed, error, 0}; }
};
