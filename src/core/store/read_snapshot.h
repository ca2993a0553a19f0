#pragma once

#include "core/store/file_signature.h"
#include "core/store/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/stat.h>

// A consistent view of a data folder for a reader that must not hold the
// folder's lock while it works: an answer of `waga serve` may read a year
// of weighings, and every station's weighing would wait for it.
//
// It is taken under the lock (see take_read_snapshot in core/operations),
// after a dead station's unfinished operation has been undone: each file
// the reader may read is opened then and its length noted, and which of
// those names were missing. While the snapshot is in use on a thread
// (ReadSnapshot::Use), the file routines of that thread (file_io's reads,
// file_signature) read those files from the descriptors opened then, up to
// the noted lengths. A commit that runs meanwhile renames its new versions
// over the names, which the open descriptors do not follow, and appends
// behind the noted lengths; so the reader sees the folder as it was between
// two operations, never a half of one, and never a line that an operation
// failing afterwards takes back.
class ReadSnapshot
{
public:
    // Which names of the folder the reader may read.
    using Wanted = std::function<bool(const QString &name)>;

    ReadSnapshot() = default;
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // Opens every wanted regular file of `data_dir`. The caller holds the
    // folder's lock and has undone an unfinished operation. Failed, with
    // the system's words, when the folder cannot be listed or a file that
    // is listed cannot be opened.
    Result open(const QString &data_dir, const Wanted &wanted);

    // Makes the snapshot what this thread's reads see until it ends. The
    // thread changes nothing in the folder meanwhile: its reads of the
    // snapshot's files would not see its own writes.
    class Use
    {
    public:
        explicit Use(const ReadSnapshot &snapshot);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        const ReadSnapshot *previous_;
    };

    // --- for the file routines ------------------------------------------
    enum class Lookup
    {
        NotCovered, // not a wanted file of the folder: read it from the disk
        Missing,    // wanted, and it was not there
        Open,       // read it from `fd` (a duplicate, the caller's to close) up to st.st_size
    };
    // What this thread's snapshot in use, if any, holds for `path`.
    static Lookup find(const QString &path, int *fd, struct stat *st);
    static Lookup find_signature(const QString &path, FileSignature *signature);
    // The names of the files the snapshot in use holds, when it is one of
    // `data_dir`: a reader that lists the folder sees it as the snapshot
    // did. False when no snapshot of that folder is in use on this thread.
    static bool names(const QString &data_dir, QStringList *names);

    qsizetype files() const { return open_.size(); }

private:
    struct File
    {
        int fd = -1;
        struct stat st = {};
    };
    const File *file_of(const QString &path, bool *covered) const;
    static Lookup lookup(const QString &path, const File **file);

    QString dir_;
    Wanted wanted_;
    QHash<QString, File> open_; // by name
};
