#pragma once

#include "core/masterdata/master_file.h"

#include <QString>

#include <optional>

// Edits and deletes of the master data windows. The windows list rows read
// some time ago; another station sharing the folder may have changed or
// removed the line since. Such a change then touches nothing, and the
// window is told so instead of believing it was done.

enum class ChangeStatus
{
    Done,
    FileMissing, // the file does not exist (the window has its own text for it)
    RecordGone,  // no line of the file is the target any more
    Failed       // `error` holds the write error text; the file is unchanged
};

struct MasterChange
{
    ChangeStatus status = ChangeStatus::Done;
    StoreError error;
    int affected = 0;
};

// The line a list row came from, found again by two of its fields.
struct FoundLine
{
    ChangeStatus status = ChangeStatus::Done;
    QString line;
    QString error; // why the file could not be read
};
FoundLine master_find(const QString &path, int field_a, const QString &key_a, int field_b,
                      const QString &key_b);

// Replaces (or, without a replacement, deletes) every line that passes the
// test; exact duplicates go together.
MasterChange master_change(const QString &path, const MasterLineTest &test,
                           const std::optional<QString> &replacement);
