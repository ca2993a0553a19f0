#pragma once

#include "core/store/data_lock.h"
#include "core/store/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One change of the data folder that must happen whole or not at all, such
// as a final weighing (month file, its entries, the yard files, stock,
// vehicles) or a new document number.
//
// While an operation is open on this thread, the store layer's writes to
// files of its folder are only collected, and its reads see what was
// collected, so the usual file routines build the operation unchanged.
// commit() then:
//   1. writes each replaced file's new content to a scratch file, synced,
//      and keeps the old content under a second name (a hard link);
//   2. writes the journal `dziennik_operacji.txt` (synced): what is
//      replaced by what, and what is appended at which length;
//   3. renames the scratch files over their targets and appends, syncing;
//   4. appends the mark "zatwierdzona" to the journal and syncs it. This is
//      the moment the operation is done; the journal is removed after it.
// A failure before the mark is on the disk undoes what was done from the
// journal. A journal left behind by a station that died, or that could not
// undo its failure, is undone by the next operation of any station, or at
// start-up, before it touches anything; a journal with the mark is only
// removed (a removal that a failed folder sync loses cannot undo a change
// reported as done). So a reported success means all of it happened, a
// reported failure means none of it did, and a crash at any point leaves
// the folder as it was before or, once the mark is synced, as after.
//
// The whole operation runs inside the data-folder lock, taken when it is
// opened and released when it ends; it must never wait for the operator.
class DataOperation
{
public:
    // Takes the lock and undoes an unfinished journal. Check ready().
    DataOperation(const QString &data_dir, const QString &name,
                  int wait_ms = DataLock::kDefaultWaitMs);
    ~DataOperation(); // what was not committed is dropped
    DataOperation(const DataOperation &) = delete;
    DataOperation &operator=(const DataOperation &) = delete;

    bool ready() const { return error_.ok(); }
    // Why the operation cannot run: the lock or an unfinished journal.
    const StoreError &error() const { return error_; }

    // Writes what was collected. Failed means nothing changed; `affected`
    // counts the files changed.
    Result commit();

    // --- for the store layer --------------------------------------------
    // The operation that collects writes to `path`, if any.
    static DataOperation *collecting(const QString &path);
    // The content of `path` as the operation would leave it; false when the
    // operation has not changed the file (read it from the disk then).
    // True with `error` set when the file's old part cannot be read.
    bool staged(const QString &path, QByteArray *content, bool *exists,
                QString *error = nullptr) const;
    // The bytes the operation appends to `path` so far, without reading the
    // file; false when it does not append to it.
    bool staged_appended(const QString &path, QByteArray *bytes) const;
    void stage_replace(const QString &path, const QByteArray &content);
    // `prefix` goes first when the file so far does not end in a line feed.
    bool stage_append(const QString &path, const QByteArray &bytes, const QByteArray &prefix,
                      QString *error);

    static QString journal_name() { return QStringLiteral("dziennik_operacji.txt"); }

    struct Change; // one file the operation changes

private:
    Change *find(const QString &path);
    const Change *find(const QString &path) const;

    QString dir_;
    QString name_;
    std::unique_ptr<DataLock> lock_;
    DataOperation *outer_ = nullptr; // an operation opened inside another joins it
    QList<Change> *changes_ = nullptr;
    StoreError error_;
};

// Undoes an unfinished journal; the caller holds the lock. Done when the
// folder is consistent (there was no journal, or it was undone).
Result undo_unfinished_operation(const QString &data_dir);

// Removes scratch and backup files that stations left behind: those of
// processes of this host that no longer run, and any older than a day.
// Takes the lock; does nothing while a journal is unfinished. Returns how
// many files went.
int sweep_leftovers(const QString &data_dir);
// Whether there is a journal or a scratch or backup file in the folder.
bool has_leftovers(const QString &data_dir);
