#include "core/store/record_scan.h"

Result scan_records(const QString &path, const RecordVisitor &visit, RecordFields texts)
{
    // One record for every line. While the reader only looks at each
    // record, its texts are decoded into the buffers of the line before,
    // which costs less than finding a shared copy. Once it keeps a text
    // (a report's rows), the texts of the file share their copies instead:
    // a month repeats a few hundred clients and materials over thousands of
    // lines, and a copy per row would cost the memory of them all.
    RecordTextPool pool;
    bool share = false;
    w_record record;
    QString reason;
    int unreadable = 0;
    const Result read = scan_raw_lines(path, [&](QByteArrayView line, int number) {
        if (!parse_record_bytes(line, &record, &reason, share ? &pool : nullptr, texts)) {
            unreadable = number;
            return false;
        }
        const bool going = visit(record);
        if (!share)
            share = record_texts_kept(record);
        return going;
    });
    if (!read.ok())
        return read;
    if (unreadable > 0)
        return Result::failed(unreadable_record_line(path, unreadable, reason));
    return read;
}

Result read_entry_index(const QString &record_file_path, EntryIndex *index, RecordFields texts)
{
    *index = EntryIndex();
    index->path_ = entry_file_path(record_file_path);
    QList<QByteArray> lines;
    const Result read = read_raw_lines(index->path_, &lines);
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok())
        return read;
    index->exists_ = true;
    RecordTextPool pool;
    w_record entry;
    QString reason;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!parse_record_bytes(lines[i], &entry, &reason, &pool, texts)) {
            const QString path = index->path_;
            *index = EntryIndex();
            return Result::failed(unreadable_record_line(path, int(i + 1), reason));
        }
        EntryIndex::Weighing &w = index->weighings_[{entry.weight_doc, entry.registry}];
        if (w.entries.size() < kMaxEntries)
            w.entries.append(entry);
        else if (w.overflow_line == 0)
            w.overflow_line = int(i + 1);
    }
    return Result::done(int(lines.size()));
}

Result EntryIndex::find(const QString &weight_doc, const QString &registry, Entries *out) const
{
    *out = Entries();
    if (!exists_)
        return Result::done();
    const auto it = weighings_.constFind({weight_doc, registry});
    if (it == weighings_.constEnd()) {
        sum_entries(out);
        return Result::done();
    }
    if (it->overflow_line > 0)
        return Result::failed(too_many_entries(path_, it->overflow_line, weight_doc, registry));
    out->entries = it->entries;
    sum_entries(out);
    return Result::done(out->count);
}
