/*
 * Reads, finds, appends, replaces and deletes weighing record lines in the open, entry and monthly
 * files, and names the monthly and entry files. Appends and replacements first check that the
 * formatted line could be read back, then change the file, then journal the change through
 * weighing_journal; rewrites are journalled only after the file change succeeded and only while a
 * JournalScope is current. A whole-file read skips unreadable lines, reporting the first and
 * counting the rest, while an entry read or a rewrite gives up at the first unreadable line. An
 * entry file sits beside its record file, and its entries for one weighing are summed into a
 * summary record.
 */
#include "core/store/record_file.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"

#include "core/store/texts.h"
#include "core/store/weighing_journal.h"

#include "core/store/read_snapshot.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

StoreError unreadable_line(const QString &path, int number, const QString &reason)
{
    return unreadable_record_line(path, number, reason);
}

// Sums of optional values leave out the ones that were not given: an entry
// without a deduction must not take 1 off the total.
void add_given(double *sum, double value)
{
    // The test is exact equality with -1, so any other negative value is added like a given one:
    // totals 5, -1 and 3 sum to 8.
    if (value != w_record::kNone)
        *sum += value;
}

// The field is cut to its width before comparing, so a line whose field is longer than its width
// still matches a key holding the cut text.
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
    // Walks the tabs to the field's start; a line with fewer fields than `number` counts the
    // missing field as empty, as parse_record reads missing trailing fields. Asking for field 3 of
    // "a\tb" finds no second tab and matches only an empty value.
    qsizetype start = 0;
    for (int n = 1; n < number; ++n) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0)
            return value.isEmpty();
        start = tab + 1;
    }
    const qsizetype end = line.indexOf('\t', start);
    // Without a further tab the field runs to the end of the line.
    QByteArrayView f = line.sliced(start, (end < 0 ? line.size() : end) - start);
    if (const int width = record_field_width(number); width > 0 && f.size() > width)
        f = f.first(width);
    return f == value;
}

} // namespace

QString month_file_name(const QDateTime &time_out)
{
    // An open weighing has a null second time and so no monthly file: the name is empty.
    if (!time_out.isValid())
        return {};
    return time_out.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt");
}

QString month_file_path(const DataFolder &data, const QDateTime &time_out)
{
    return data.file(month_file_name(time_out));
}

QList<QDate> month_files_present(const DataFolder &data, const QDate &from, const QDate &to)
{
    QList<QDate> months;
    if (!from.isValid() || !to.isValid())
        return months;
    // Months are compared by their first day, so any day of `from` and `to` takes in its whole
    // month.
    const QDate first(from.year(), from.month(), 1);
    const QDate last(to.year(), to.month(), 1);
    // A reader within a read snapshot sees the months the snapshot holds.
    QStringList names;
    // Outside a read snapshot the folder itself is listed; the glob only pre-filters, the regex
    // below picks the year and month.
    if (!ReadSnapshot::names(data.dir, &names))
        names = QDir(data.dir).entryList({QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9].txt")},
                                         QDir::Files | QDir::NoDotAndDotDot);
    static const QRegularExpression month_file(QStringLiteral("^(\\d{4})(\\d{2})\\.txt$"));
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch m = month_file.match(name);
        if (!m.hasMatch())
            continue;
        // A name such as one with month 13 gives an invalid date and is skipped.
        const QDate month(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        if (month.isValid() && month >= first && month <= last)
            months.append(month);
    }
    // The listing order is not relied on: months are returned oldest first.
    std::sort(months.begin(), months.end());
    return months;
}

QString entry_file_path(const QString &record_file_path)
{
    // The last four characters are taken as the extension, so "X.txt" gives "X_p.txt".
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

Result append_record(const w_record &record, const QString &path, int decimals)
{
    const QString line = format_record(record, decimals);
    QString reason;
    // The check runs on the formatted line, so nothing reaches the file or the journal for a
    // record that could not be read back.
    if (!writable(line, &reason))
        return Result::failed(StoreError::of_file(path, reason));
    if (Result appended = append_line(path, line); !appended.ok())
        return appended;
    // The journal gets the line's Windows-1250 bytes; if journalling fails, the line has already
    // been appended.
    return weighing_journal::record_change(path, u'+', cp1250_encode(line));
}

Result read_records(const QString &path, QList<w_record> *records)
{
    // The list is emptied first, so a failed read leaves no records.
    records->clear();
    QByteArray content;
    Result read = read_file_bytes(path, &content);
    if (!read.ok())
        return read;

    const QList<QByteArrayView> lines = line_views(content);
    StoreError first;
    records->reserve(lines.size());
    RecordTextPool pool;
    QString reason;
    for (int i = 0; i < lines.size(); ++i) {
        // The record is built in place and dropped again if the line is unreadable; the pool lets
        // all records of the file share repeated texts.
        if (parse_record_bytes(lines[i], &records->emplaceBack(), &reason, &pool))
            continue;
        records->removeLast();
        if (first.ok())
            first = unreadable_line(path, i + 1, reason);
        else
            ++first.further_lines;
    }
    // The result counts the records read; its error names only the first unreadable line and
    // counts how many more followed.
    Result result = Result::done(int(records->size()));
    result.error = first;
    return result;
}

Result find_record(const QString &path, const QString &weight_doc, const QString &registry,
                   w_record *found)
{
    *found = w_record();
    QStringList lines;
    Result read = read_lines(path, &lines);
    if (!read.ok())
        return read;
    const RecordKey key = RecordKey::doc_and_registry(weight_doc, registry);
    for (int i = 0; i < lines.size(); ++i) {
        // Keys are matched on the decoded text without a readability check; only the first
        // matching line is parsed.
        if (!key.matches(lines[i]))
            continue;
        QString reason;
        if (!parse_record(lines[i], found, &reason)) {
            *found = w_record();
            return Result::failed(unreadable_line(path, i + 1, reason));
        }
        return Result::done(1);
    }
    return Result::gone();
}

Result read_entries(const QString &path, const QString &weight_doc, const QString &registry,
                    Entries *out)
{
    *out = Entries();
    const QString entry_path = entry_file_path(path);
    QList<QByteArray> lines;
    Result read = read_raw_lines(entry_path, &lines);
    // A weighing without an entry file has no entries, which is not an error.
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok())
        return read;

    w_record entry;
    QString reason;
    for (int i = 0; i < lines.size(); ++i) {
        // Any unreadable line stops the read, even one belonging to another weighing.
        if (!parse_record_bytes(lines[i], &entry, &reason))
            return Result::failed(unreadable_line(entry_path, i + 1, reason));
        // The key as RecordKey::doc_and_registry compares it: texts as read.
        if (entry.weight_doc != weight_doc || entry.registry != registry)
            continue;
        // The cap is checked before appending, so the failure is reported at the first line beyond
        // kMaxEntries.
        if (out->entries.size() == kMaxEntries)
            return Result::failed(too_many_entries(entry_path, i + 1, weight_doc, registry));
        out->entries.append(entry);
    }
    sum_entries(out);
    return Result::done(out->count);
}

void sum_entries(Entries *out)
{
    w_record &sum = out->summary;
    sum = w_record();
    // These four sums start at 0 instead of kNone so that add_given can add to them; the other
    // fields stay at their defaults.
    sum.total_price_net = sum.total_vat = sum.total_price_gross = sum.weight_dirty = 0;
    if (!out->entries.isEmpty()) {
        // The summary takes the first-weighing time and mass of the first entry in file order.
        sum.time_in = out->entries.first().time_in;
        sum.weight_in = out->entries.first().weight_in;
    }
    for (const w_record &e : std::as_const(out->entries)) {
        add_given(&sum.total_price_net, e.total_price_net);
        add_given(&sum.total_vat, e.total_vat);
        add_given(&sum.total_price_gross, e.total_price_gross);
        add_given(&sum.weight_dirty, e.weight_dirty);
    }
    out->count = int(out->entries.size());
}

StoreError unreadable_record_line(const QString &path, int number, const QString &reason)
{
    return StoreError::at_line(path, number, QStringLiteral("nieczytelny wiersz, %1").arg(reason));
}

StoreError too_many_entries(const QString &path, int line, const QString &weight_doc,
                            const QString &registry)
{
    return StoreError::at_line(path, line,
                               QStringLiteral("ważenie %1 (%2) ma więcej niż %3 pozycji")
                                   .arg(weight_doc, registry)
                                   .arg(kMaxEntries));
}

Result count_entries(const QString &path, const QString &weight_doc, const QString &registry,
                     int *count)
{
    Entries entries;
    Result read = read_entries(path, weight_doc, registry, &entries);
    *count = read.ok() ? entries.count : 0;
    return read;
}

RecordKey RecordKey::doc_and_time_in(const QString &weight_doc, const QDateTime &time_in)
{
    // The time is turned into its stored text so that it compares like the field in the line.
    return doc_and_time_in_text(weight_doc, datetime_text(time_in));
}

RecordKey RecordKey::doc_and_time_in_text(const QString &weight_doc, const QString &time_in)
{
    return {RecordField::WeightDoc, weight_doc, RecordField::TimeIn, time_in};
}

RecordKey RecordKey::doc_and_registry(const QString &weight_doc, const QString &registry)
{
    return {RecordField::WeightDoc, weight_doc, RecordField::Registry, registry};
}

bool RecordKey::matches(QStringView line) const
{
    return key_field_equals(line, int(field_a), value_a) &&
           key_field_equals(line, int(field_b), value_b);
}

LineMatch RecordKey::match() const
{
    // A line that cannot be read might be the record in question with a
    // damaged key: the whole change is given up at it, nothing is written.
    return [a = cp1250_encode(value_a), b = cp1250_encode(value_b),
            *this](QByteArrayView line, int number, StoreError *stop) {
        // The path is filled in by the caller, which knows it.
        QString reason;
        // The whole line is checked before its key, so an unreadable line stops the change even
        // when its key would not match.
        if (!record_bytes_readable(line, &reason)) {
            *stop = unreadable_line(QString(), number, reason);
            return false;
        }
        return key_field_equals(line, int(field_a), a) && key_field_equals(line, int(field_b), b);
    };
}

namespace {

// Each line taken is journalled: removed, replaced in place, or, when the
// replacement carries another key (an edited number or registration),
// removed under its old key and added under the new one.
Result journal_rewrite(const QString &path, const QList<QByteArray> &taken,
                       const std::optional<QString> &replacement)
{
    // The replacement's key is read once and compared with each taken line's key.
    const QByteArray added = replacement ? cp1250_encode(*replacement) : QByteArray();
    QString doc, registry, time_in;
    if (replacement)
        weighing_journal::record_key(added, &doc, &registry, &time_in);
    for (const QByteArray &old : taken) {
        QString old_doc, old_registry, old_time_in;
        weighing_journal::record_key(old, &old_doc, &old_registry, &old_time_in);
        const bool same =
            replacement && old_doc == doc && old_registry == registry && old_time_in == time_in;
        // With an unchanged key the new line is journalled as a replacement of the old; otherwise
        // the old is journalled as removed and the new as added.
        Result r = same ? weighing_journal::record_change(path, u'=', added)
                        : weighing_journal::record_change(path, u'-', old);
        if (r.ok() && replacement && !same)
            r = weighing_journal::record_change(path, u'+', added);
        // Journalling stops at the first failure; the file has already been rewritten by then.
        if (!r.ok())
            return r;
    }
    return Result::done(int(taken.size()));
}

Result rewrite_records(const QString &path, const RecordKey &key,
                       const std::optional<QString> &replacement)
{
    QList<QByteArray> taken;
    const LineMatch match = key.match();
    Result result = replace_lines(
        path,
        [&](QByteArrayView line, int number, StoreError *stop) {
            const bool takes = match(line, number, stop);
            // A copy of each taken line is kept for the journal, since the view does not outlive
            // the rewrite.
            if (takes)
                taken.append(line.toByteArray());
            return takes;
        },
        replacement);
    if (result.status == Result::Missing) // removed by another station meanwhile
        return Result::done();
    // Stops from the matcher carry no path; the file's path is set here.
    if (result.failed() && result.error.file.isEmpty())
        result.error.file = path;
    // Nothing is journalled for a failed rewrite or outside a journal scope.
    if (result.ok() && JournalScope::current()) {
        if (Result journalled = journal_rewrite(path, taken, replacement); !journalled.ok())
            return journalled;
    }
    return result;
}

} // namespace

Result replace_records(const QString &path, const RecordKey &key, const w_record &record,
                       int decimals)
{
    const QString line = format_record(record, decimals);
    QString reason;
    // The replacement is checked before the file is opened, so an unwritable record leaves the
    // file as it was.
    if (!writable(line, &reason))
        return Result::failed(StoreError::of_file(path, reason));
    return rewrite_records(path, key, line);
}

Result delete_records(const QString &path, const RecordKey &key)
{
    return rewrite_records(path, key, std::nullopt);
}

Result find_record_line(const QString &path, const QString &weight_doc, const QString &time_in,
                        QString *line)
{
    line->clear();
    const RecordKey key = RecordKey::doc_and_time_in_text(weight_doc, time_in);
    int found = 0;
    const Result read = scan_raw_lines(path, [&](QByteArrayView raw, int number) {
        // Each raw line is decoded before the key is compared, and the scan stops at the first
        // match.
        const QString text = cp1250_decode(raw.data(), raw.size());
        if (!key.matches(text))
            return true;
        *line = text;
        found = number;
        return false;
    });
    if (read.status == Result::Missing)
        return Result::gone();
    if (!read.ok())
        return read;
    // The result carries the number of the line found; both a missing file and no match give gone.
    return found > 0 ? Result::done(found) : Result::gone();
}

QString month_file_path_of_text(const DataFolder &data, const QString &time_out)
{
    // Year and month are taken from fixed places of the stored date-time text, characters 0–3 and
    // 5–6, with no check of the text.
    return data.file(time_out.mid(0, 4) + time_out.mid(5, 2) + QStringLiteral(".txt"));
}
