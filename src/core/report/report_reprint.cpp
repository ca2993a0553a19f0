/*
 * Finds stored data for a weighing to reprint. find_weighing_to_reprint looks up a report row's
 * record in the month file it came from and reads its portions. read_stored_portions reads a
 * record's portions from the file of the month of its time_out.
 */
#include "core/report/report_reprint.h"

#include "core/store/record_file.h"

Result find_weighing_to_reprint(const DataFolder &data, const Report &report, int row,
                                ReprintWeighing *out)
{
    *out = ReprintWeighing();
    // `out` is reset first, so any return other than done leaves it empty. A row that is not a
    // weighing, or a record no longer in its file, gives gone.
    if (!report.is_weighing(row))
        return Result::gone();
    const ReportRow &r = report.rows[row];
    // The file the row came from: a portion listed with the intermediate
    // weighings may have been weighed in the month before its weighing
    // was finished.
    const QString path = data.file(QString::number(r.month) + QStringLiteral(".txt"));
    w_record found;
    const Result looked = find_record(path, r.weight_doc, r.registry, &found);
    if (looked.status == Result::Missing)
        return Result::gone();
    if (!looked.ok())
        return looked;
    Entries entries;
    if (Result read = read_entries(path, found.weight_doc, found.registry, &entries); !read.ok())
        return read;
    out->record = found;
    out->entries = entries.entries;
    return Result::done(1);
}

Result read_stored_portions(const DataFolder &data, const w_record &record,
                            QList<w_record> *portions)
{
    portions->clear();
    Entries entries;
    const Result read = read_entries(month_file_path(data, record.time_out), record.weight_doc,
                                     record.registry, &entries);
    // Only a failure is passed on; any other status copies the entries read, which may be none.
    if (read.failed())
        return read;
    *portions = entries.entries;
    return Result::done(int(portions->size()));
}
