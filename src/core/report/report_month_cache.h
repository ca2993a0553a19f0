#pragma once

#include "core/store/file_signature.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

// The records of monthly files read once and kept while the files stay as
// they were, for a program that makes many reports in a row (`waga serve`):
// a year of weighings is then filtered in memory instead of read again.
// A file counts as unchanged while its inode, size and time are; since the
// stations replace files only by renaming a whole new one over them, a
// kept month is always one whole version of the file, never half a change.
//
// Bounded by months and by records, the least recently used month going
// first. The bound on records is what holds the memory (a month of a busy
// site holds ten times the records of a quiet one); the default keeps 50
// months of 6,000 weighings, so the longest range a client pages through is
// not read again for every page, as it would be were the bound below it.
class ReportMonthCache
{
public:
    explicit ReportMonthCache(int months = 240, qsizetype most_records = 400000)
        : capacity_(months), most_records_(most_records)
    {
    }

    using Records = std::shared_ptr<const QList<w_record>>;

    // The records of the file at `path` with the text fields in `texts`,
    // read now when the kept ones are of another version. Missing, Failed
    // as scan_records says; safe to call from several threads.
    Result records(const QString &path, RecordFields texts, Records *out);

private:
    struct Month
    {
        FileSignature signature;
        RecordFields texts = 0;
        Records records;
        quint64 used = 0;
    };
    QMutex mutex_;
    QHash<QString, Month> months_;
    int capacity_;
    qsizetype most_records_;
    qsizetype records_ = 0; // in months_
    quint64 uses_ = 0;
};
