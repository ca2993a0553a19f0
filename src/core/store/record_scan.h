#pragma once

#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/result.h"
#include "core/store/text_file.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Record files read whole for reports. A report sums what it lists, so
// unlike the lists of the main window it never passes over a line: the
// first line that cannot be read stops the reading with its file and line,
// and the caller must not use what it was handed before.

// Hands every record of the file to `visit`, in file order, until it
// returns false. The record is only valid during the call, and only the
// text fields in `texts` are filled. Missing: nothing was visited. Failed:
// the file could not be read, or a line could not (the error names it); the
// records visited before it must be dropped by the caller.
using RecordVisitor = std::function<bool(const w_record &record)>;
Result scan_records(const QString &path, const RecordVisitor &visit,
                    RecordFields texts = kAllRecordFields);

// The entry file of a record file read once, for reports that ask for the
// entries of every weighing of a month: read_entries would read the whole
// file again for each of them.
class EntryIndex
{
public:
    // What read_entries gives for these keys, with the same rules: count -1
    // when the entry file does not exist, Failed when one weighing has more
    // entries than a record holds.
    Result find(const QString &weight_doc, const QString &registry, Entries *out) const;

private:
    friend Result read_entry_index(const QString &record_file_path, EntryIndex *index,
                                   RecordFields texts);
    struct Weighing
    {
        QList<w_record> entries; // at most kMaxEntries
        int overflow_line = 0;   // the line of the first entry beyond them, or 0
    };
    using Key = std::pair<QString, QString>; // weight_doc, registry as read

    bool exists_ = false;
    QString path_;
    QHash<Key, Weighing> weighings_;
};

// Reads the entry file that belongs to `record_file_path`; the entries
// have the text fields in `texts`. A missing file
// is no error (every weighing then has count -1); a line that cannot be
// read anywhere in it is, as for read_entries.
Result read_entry_index(const QString &record_file_path, EntryIndex *index,
                        RecordFields texts = kAllRecordFields);
