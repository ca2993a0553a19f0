#include "core/store/record_scan.h"

namespace {

// Worded as the other readers of record files word it, so that the operator
// meets one text for one problem.
StoreError unreadable_line(const QString &path, int number, const QString &reason)
{
    return StoreError::at_line(path, number, QStringLiteral("nieczytelny wiersz, %1").arg(reason));
}

StoreError read_failure(const QString &path, const QString &detail)
{
    return StoreError::of_file(path, detail, detail);
}

void add_given(double *sum, double value)
{
    if (value != w_record::kNone)
        *sum += value;
}

// Reads the lines of a record file; false after setting `error` when it
// exists but cannot be read.
ReadStatus raw_lines(const QString &path, QList<QByteArray> *lines, StoreError *error)
{
    QString detail;
    const ReadStatus status = read_raw_lines(path, lines, &detail);
    if (status == ReadStatus::Failed)
        set_store_error(error, read_failure(path, detail));
    return status;
}

} // namespace

ReadStatus scan_records(const QString &path, const RecordVisitor &visit, StoreError *error,
                        RecordFields texts)
{
    // Texts of one file share their copies: a month repeats a few hundred
    // clients and materials over thousands of lines.
    RecordTextPool pool;
    w_record record;
    QString reason;
    int unreadable = 0;
    QString detail;
    const ReadStatus status = scan_raw_lines(
        path,
        [&](QByteArrayView line, int number) {
            if (!parse_record_bytes(line, &record, &reason, &pool, texts)) {
                unreadable = number;
                return false;
            }
            return visit(record);
        },
        &detail);
    if (status == ReadStatus::Failed)
        set_store_error(error, read_failure(path, detail));
    if (status != ReadStatus::Ok)
        return status;
    if (unreadable > 0) {
        set_store_error(error, unreadable_line(path, unreadable, reason));
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

bool read_entry_index(const QString &record_file_path, EntryIndex *index, StoreError *error,
                      RecordFields texts)
{
    *index = EntryIndex();
    index->path_ = entry_file_path(record_file_path);
    QList<QByteArray> lines;
    const ReadStatus status = raw_lines(index->path_, &lines, error);
    if (status == ReadStatus::Missing)
        return true;
    if (status == ReadStatus::Failed)
        return false;
    index->exists_ = true;
    RecordTextPool pool;
    w_record entry;
    QString reason;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!parse_record_bytes(lines[i], &entry, &reason, &pool, texts)) {
            set_store_error(error, unreadable_line(index->path_, int(i + 1), reason));
            *index = EntryIndex();
            return false;
        }
        EntryIndex::Weighing &w = index->weighings_[{entry.weight_doc, entry.registry}];
        if (w.entries.size() < kMaxEntries)
            w.entries.append(entry);
        else if (w.overflow_line == 0)
            w.overflow_line = int(i + 1);
    }
    return true;
}

bool EntryIndex::find(const QString &weight_doc, const QString &registry, Entries *out,
                      StoreError *error) const
{
    *out = Entries();
    if (!exists_)
        return true;
    w_record &sum = out->summary;
    sum.total_price_net = sum.total_vat = sum.total_price_gross = sum.weight_dirty = 0;
    const auto it = weighings_.constFind({weight_doc, registry});
    if (it == weighings_.constEnd()) {
        out->count = 0;
        return true;
    }
    if (it->overflow_line > 0) {
        set_store_error(
            error, StoreError::at_line(path_, it->overflow_line,
                                       QStringLiteral("ważenie %1 (%2) ma więcej niż %3 pozycji")
                                           .arg(weight_doc, registry)
                                           .arg(kMaxEntries)));
        *out = Entries();
        return false;
    }
    out->entries = it->entries;
    out->count = int(it->entries.size());
    const w_record &first = it->entries.first();
    sum.time_in = first.time_in;
    sum.weight_in = first.weight_in;
    for (const w_record &e : it->entries) {
        add_given(&sum.total_price_net, e.total_price_net);
        add_given(&sum.total_vat, e.total_vat);
        add_given(&sum.total_price_gross, e.total_price_gross);
        add_given(&sum.weight_dirty, e.weight_dirty);
    }
    return true;
}
