#pragma once

#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/result.h"
#include "core/store/text_file.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The files of weighing records: the open weighings, the monthly files of
// finished weighings and the entry file beside each. A line that cannot be
// read is never dropped or rewritten; it is reported with its file and line
// so that it can be mended by hand.

constexpr int kMaxEntries = 100; // portions one weighing can hold

// "201103.txt" for a weighing finished in March 2011.
QString month_file_name(const QDateTime &time_out);
QString month_file_path(const DataFolder &data, const QDateTime &time_out);
// The first days of the months from `from` to `to` (days of any month) whose
// monthly file is in the folder, in order: one listing of the folder, however
// long the range, rather than a look for each month.
QList<QDate> month_files_present(const DataFolder &data, const QDate &from, const QDate &to);

// The entry file of a record file: "_p" before its last four characters
// (plac.txt → plac_p.txt, 201103.txt → 201103_p.txt).
QString entry_file_path(const QString &record_file_path);

// The file is created when it does not exist. A record without a
// first-weighing time is refused.
Result append_record(const w_record &record, const QString &path, int decimals);

// Every readable record of the file in file order, for lists. An unreadable
// line is passed over; the first one is reported in the result's error
// together with how many more there were, and the result stays Done.
Result read_records(const QString &path, QList<w_record> *records);

// The first record whose document number and registration equal the keys:
// Missing for a missing file, Gone when no line matches, Failed when the
// matching line cannot be read. Other unreadable lines do not stand in the way.
Result find_record(const QString &path, const QString &weight_doc, const QString &registry,
                   w_record *found);

struct Entries
{
    int count = -1; // -1: the entry file does not exist
    QList<w_record> entries;
    // Empty but for time_in and weight_in of the first entry and the sums of
    // total_price_net, total_vat, total_price_gross and weight_dirty.
    w_record summary;
};

// The entries of one weighing from the entry file that belongs to `path`.
// A final weighing moves these entries into the month's file and deletes
// them from the open entries, so nothing here may be guessed: an unreadable
// line anywhere in the file, or more entries than a record holds, makes it
// fail, and then `out` must not be used. A missing entry file is Done with
// a count of -1.
Result read_entries(const QString &path, const QString &weight_doc, const QString &registry,
                    Entries *out);

// The summary and count of entries already gathered (see Entries).
void sum_entries(Entries *entries);
// How the readers of record files word their problems, so that the operator
// meets one text for one problem.
StoreError unreadable_record_line(const QString &path, int number, const QString &reason);
StoreError too_many_entries(const QString &path, int line, const QString &weight_doc,
                            const QString &registry);

// The count of read_entries (-1 for a missing entry file). Check the result:
// a failure must never be taken for a weighing without entries.
Result count_entries(const QString &path, const QString &weight_doc, const QString &registry,
                     int *count);

// The line whose document number (field 2) and first-weighing time (field 8)
// equal these texts. Done with the line's number in `affected`; Gone when
// no line matches or the file is not there; Failed when the file cannot be
// read, which is never taken for a record that is gone.
Result find_record_line(const QString &path, const QString &weight_doc, const QString &time_in,
                        QString *line);

// The monthly file of a second-weighing time text: its characters 1 to 4 and
// 6 to 7 ("2011-03-15, ..." gives 201103.txt).
QString month_file_path_of_text(const DataFolder &data, const QString &time_out);

// Which lines a replacement or deletion takes: two fields of the line equal
// to two values, exactly. Text fields are compared as read, cut to width.
struct RecordKey
{
    RecordField field_a = RecordField::WeightDoc;
    QString value_a;
    RecordField field_b = RecordField::TimeIn;
    QString value_b;

    // Records of the open weighings and monthly files.
    static RecordKey doc_and_time_in(const QString &weight_doc, const QDateTime &time_in);
    // The same with the time as stored (a list row's, a request's).
    static RecordKey doc_and_time_in_text(const QString &weight_doc, const QString &time_in);
    // Entries.
    static RecordKey doc_and_registry(const QString &weight_doc, const QString &registry);

    bool matches(QStringView line) const;
    // For replace_lines: also stops the change at a line that cannot be read.
    LineMatch match() const;
};

// Replace every line of the key by the record, or drop every such line, in
// place, through replace_lines; `affected` counts them. A replacement
// without a first-weighing time is refused, like an append. A missing file
// is left missing and counts as Done with nothing changed. The file is left
// as it was when any line of it cannot be read, and on every write failure.
Result replace_records(const QString &path, const RecordKey &key, const w_record &record,
                       int decimals);
Result delete_records(const QString &path, const RecordKey &key);
