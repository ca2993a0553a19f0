#pragma once

#include "core/store/data_folder.h"
#include "core/store/record.h"
#include "core/store/store_error.h"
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

// The entry file of a record file: "_p" before its last four characters
// (plac.txt → plac_p.txt, 201103.txt → 201103_p.txt).
QString entry_file_path(const QString &record_file_path);

// 0 on success, -1 when the line could not be appended; the file is created
// when it does not exist. A record without a first-weighing time is refused.
int append_record(const w_record &record, const QString &path, int decimals,
                  QString *error = nullptr);

// Every readable record of the file in file order, for lists and reports. An
// unreadable line is passed over; the first one is reported in `error`
// together with how many more there were, and the status stays Ok.
ReadStatus read_records(const QString &path, QList<w_record> *records, StoreError *error);

// The first record whose document number and registration equal the keys.
// A missing file gives an empty record with weight_doc "-1", no match an empty
// record; a matching line that cannot be read gives an empty record and
// `error`. Other unreadable lines do not stand in the way.
w_record find_record(const QString &path, const QString &weight_doc, const QString &registry,
                     StoreError *error = nullptr);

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
// return false with `error`, and then `out` must not be used.
bool read_entries(const QString &path, const QString &weight_doc, const QString &registry,
                  Entries *out, StoreError *error = nullptr);

// The count of read_entries (-1 for a missing entry file); none, with
// `error`, when read_entries fails, so that a failure is never taken for a
// weighing without entries.
std::optional<int> count_entries(const QString &path, const QString &weight_doc,
                                 const QString &registry, StoreError *error = nullptr);

// The line whose document number (field 2) and first-weighing time (field 8)
// equal these texts; empty when there is none.
QString find_record_line(const QString &path, const QString &weight_doc, const QString &time_in);

// The monthly file of a second-weighing time text: its characters 1 to 4 and
// 6 to 7 ("2011-03-15, ..." gives 201103.txt).
QString month_file_path_of_text(const DataFolder &data, const QString &time_out);

// Which lines a replacement or deletion takes: two fields of the line equal
// to two values, exactly. Text fields are compared as read, cut to width.
struct RecordKey
{
    int field_a = 0;
    QString value_a;
    int field_b = 0;
    QString value_b;

    // Records of the open weighings and monthly files.
    static RecordKey doc_and_time_in(const QString &weight_doc, const QDateTime &time_in);
    // Entries.
    static RecordKey doc_and_registry(const QString &weight_doc, const QString &registry);

    bool matches(QStringView line) const;
};

// Replace every line of the key by the record, or drop every such line, in
// place; all other lines keep their bytes and order. A replacement without
// a first-weighing time is refused, like an append. A missing file is left
// missing and counts as success with nothing changed. The file is left as it
// was when any line of it cannot be read, and on every write failure: the
// scratch file that cannot be written gives the plain write error, the one
// that cannot take the file's place the write error (2).
bool replace_records(const QString &path, const RecordKey &key, const w_record &record,
                     int decimals, StoreError *error = nullptr, int *replaced = nullptr);
bool delete_records(const QString &path, const RecordKey &key, StoreError *error = nullptr,
                    int *deleted = nullptr);
