#include "core/store/record_file.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"

#include "core/store/texts.h"

namespace {

StoreError unreadable_line(const QString &path, int number, const QString &reason)
{
    return StoreError::at_line(path, number, QStringLiteral("nieczytelny wiersz, %1").arg(reason));
}

StoreError read_failure(const QString &path, const QString &detail)
{
    return StoreError::of_file(path, detail, detail);
}

// Sums of optional values leave out the ones that were not given: an entry
// without a deduction must not take 1 off the total.
void add_given(double *sum, double value)
{
    if (value != w_record::kNone)
        *sum += value;
}

QStringView field_view(QStringView line, int number)
{
    qsizetype start = 0;
    for (int n = 1; n < number; ++n) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0)
            return {};
        start = tab + 1;
    }
    const qsizetype end = line.indexOf(u'\t', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

bool key_field_equals(QStringView line, int number, const QString &value)
{
    QStringView f = field_view(line, number);
    if (const int width = record_field_width(number); width > 0)
        f = f.left(width);
    return f == value;
}

// The same on the line's bytes, with the value already in Windows-1250: a
// Windows-1250 character is one byte, so the width cut is the same.
bool key_field_equals(QByteArrayView line, int number, QByteArrayView value)
{
    qsizetype start = 0;
    for (int n = 1; n < number; ++n) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            return value.isEmpty();
        start = tab + 1;
    }
    const qsizetype end = line.indexOf('\t', start);
    QByteArrayView f = line.sliced(start, (end < 0 ? line.size() : end) - start);
    if (const int width = record_field_width(number); width > 0 && f.size() > width)
        f = f.first(width);
    return f == value;
}

} // namespace

QString month_file_name(const QDateTime &time_out)
{
    if (!time_out.isValid())
        return {};
    return time_out.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt");
}

QString month_file_path(const DataFolder &data, const QDateTime &time_out)
{
    return data.file(month_file_name(time_out));
}

QString entry_file_path(const QString &record_file_path)
{
    const qsizetype cut = record_file_path.size() - 4;
    return record_file_path.left(cut) + QStringLiteral("_p") + record_file_path.mid(cut);
}

namespace {

// A record without a first-weighing time would be written as a line that no
// reader accepts, and that every later rewrite of the file would stop at.
bool writable(const QString &line, QString *reason)
{
    QString why;
    if (record_line_readable(line, &why))
        return true;
    if (reason)
        *reason = QStringLiteral("Rekord nie może być zapisany, %1").arg(why);
    return false;
}

} // namespace

int append_record(const w_record &record, const QString &path, int decimals, QString *error)
{
    const QString line = format_record(record, decimals);
    if (!writable(line, error))
        return -1;
    return append_line(path, line, error) ? 0 : -1;
}

ReadStatus read_records(const QString &path, QList<w_record> *records, StoreError *error)
{
    records->clear();
    QList<QByteArray> lines;
    QString detail;
    const ReadStatus status = read_raw_lines(path, &lines, &detail);
    if (status == ReadStatus::Failed)
        set_store_error(error, read_failure(path, detail));
    if (status != ReadStatus::Ok)
        return status;

    StoreError first;
    records->reserve(lines.size());
    RecordTextPool pool;
    QString reason;
    for (int i = 0; i < lines.size(); ++i) {
        if (parse_record_bytes(lines[i], &records->emplaceBack(), &reason, &pool))
            continue;
        records->removeLast();
        if (first.ok())
            first = unreadable_line(path, i + 1, reason);
        else
            ++first.further_lines;
    }
    if (!first.ok())
        set_store_error(error, first);
    return ReadStatus::Ok;
}

w_record find_record(const QString &path, const QString &weight_doc, const QString &registry,
                     StoreError *error)
{
    QStringList lines;
    QString detail;
    const ReadStatus status = read_lines(path, &lines, &detail);
    w_record found;
    if (status == ReadStatus::Missing) {
        found.weight_doc = QStringLiteral("-1");
        return found;
    }
    if (status == ReadStatus::Failed) {
        set_store_error(error, read_failure(path, detail));
        return found;
    }
    const RecordKey key = RecordKey::doc_and_registry(weight_doc, registry);
    for (int i = 0; i < lines.size(); ++i) {
        if (!key.matches(lines[i]))
            continue;
        QString reason;
        if (!parse_record(lines[i], &found, &reason)) {
            set_store_error(error, unreadable_line(path, i + 1, reason));
            return w_record();
        }
        return found;
    }
    return found;
}

bool read_entries(const QString &path, const QString &weight_doc, const QString &registry,
                  Entries *out, StoreError *error)
{
    *out = Entries();
    const QString entry_path = entry_file_path(path);
    QList<QByteArray> lines;
    QString detail;
    const ReadStatus status = read_raw_lines(entry_path, &lines, &detail);
    if (status == ReadStatus::Missing)
        return true;
    if (status == ReadStatus::Failed) {
        set_store_error(error, read_failure(entry_path, detail));
        return false;
    }

    w_record &sum = out->summary;
    sum.total_price_net = sum.total_vat = sum.total_price_gross = sum.weight_dirty = 0;
    w_record entry;
    QString reason;
    for (int i = 0; i < lines.size(); ++i) {
        if (!parse_record_bytes(lines[i], &entry, &reason)) {
            set_store_error(error, unreadable_line(entry_path, i + 1, reason));
            return false;
        }
        // The key as RecordKey::doc_and_registry compares it: texts as read.
        if (entry.weight_doc != weight_doc || entry.registry != registry)
            continue;
        if (out->entries.size() == kMaxEntries) {
            set_store_error(error,
                            StoreError::at_line(entry_path, i + 1,
                                                QStringLiteral("ważenie %1 (%2) ma więcej niż %3 "
                                                               "pozycji")
                                                    .arg(weight_doc, registry)
                                                    .arg(kMaxEntries)));
            return false;
        }
        if (out->entries.isEmpty()) {
            sum.time_in = entry.time_in;
            sum.weight_in = entry.weight_in;
        }
        add_given(&sum.total_price_net, entry.total_price_net);
        add_given(&sum.total_vat, entry.total_vat);
        add_given(&sum.total_price_gross, entry.total_price_gross);
        add_given(&sum.weight_dirty, entry.weight_dirty);
        out->entries.append(entry);
    }
    out->count = int(out->entries.size());
    return true;
}

std::optional<int> count_entries(const QString &path, const QString &weight_doc,
                                 const QString &registry, StoreError *error)
{
    Entries entries;
    if (!read_entries(path, weight_doc, registry, &entries, error))
        return std::nullopt;
    return entries.count;
}

RecordKey RecordKey::doc_and_time_in(const QString &weight_doc, const QDateTime &time_in)
{
    return {2, weight_doc, 8, datetime_text(time_in)};
}

RecordKey RecordKey::doc_and_registry(const QString &weight_doc, const QString &registry)
{
    return {2, weight_doc, 1, registry};
}

bool RecordKey::matches(QStringView line) const
{
    return key_field_equals(line, field_a, value_a) && key_field_equals(line, field_b, value_b);
}

namespace {

bool rewrite_records(const QString &path, const RecordKey &key,
                     const std::optional<QString> &replacement, StoreError *error, int *affected)
{
    int count = 0;
    if (affected)
        *affected = 0;

    // A line that cannot be read might be the record in question with a
    // damaged key: the whole change is given up at it, nothing is written.
    QString detail;
    QString reason;
    int unreadable = 0;
    const QByteArray value_a = cp1250_encode(key.value_a);
    const QByteArray value_b = cp1250_encode(key.value_b);
    const RewriteStatus status = rewrite_file_raw(
        path,
        [&](QByteArrayView line, int number) {
            if (!record_bytes_readable(line, &reason)) {
                unreadable = number;
                return LineAction::stop();
            }
            if (!key_field_equals(line, key.field_a, value_a) ||
                !key_field_equals(line, key.field_b, value_b))
                return LineAction::copy();
            ++count;
            return replacement ? LineAction::replace(*replacement) : LineAction::drop();
        },
        &detail);
    switch (status) {
    case RewriteStatus::Ok:
        break;
    case RewriteStatus::Missing: // removed by another station meanwhile
        return true;
    case RewriteStatus::ReadFailed:
        set_store_error(error, read_failure(path, detail));
        return false;
    case RewriteStatus::ScratchFailed:
        set_store_error(error, StoreError::of_file(path, write_error_text(), detail));
        return false;
    case RewriteStatus::CommitFailed:
        set_store_error(error, StoreError::of_file(path, write_error_text(2), detail));
        return false;
    case RewriteStatus::Stopped:
        set_store_error(error, unreadable_line(path, unreadable, reason));
        return false;
    }
    if (affected)
        *affected = count;
    return true;
}

} // namespace

bool replace_records(const QString &path, const RecordKey &key, const w_record &record,
                     int decimals, StoreError *error, int *replaced)
{
    const QString line = format_record(record, decimals);
    QString reason;
    if (!writable(line, &reason)) {
        if (replaced)
            *replaced = 0;
        set_store_error(error, StoreError::of_file(path, reason));
        return false;
    }
    return rewrite_records(path, key, line, error, replaced);
}

bool delete_records(const QString &path, const RecordKey &key, StoreError *error, int *deleted)
{
    return rewrite_records(path, key, std::nullopt, error, deleted);
}

QString find_record_line(const QString &path, const QString &weight_doc, const QString &time_in)
{
    QStringList lines;
    read_lines(path, &lines);
    for (const QString &line : lines) {
        if (field(line, 2) == weight_doc && field(line, 8) == time_in)
            return line;
    }
    return {};
}

QString month_file_path_of_text(const DataFolder &data, const QString &time_out)
{
    return data.file(time_out.mid(0, 4) + time_out.mid(5, 2) + QStringLiteral(".txt"));
}
