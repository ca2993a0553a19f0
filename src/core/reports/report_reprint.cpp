#include "core/reports/report_reprint.h"

#include "core/store/record_file.h"

ReprintWeighing find_weighing_to_reprint(const DataFolder &data, const Report &report, int row)
{
    ReprintWeighing out;
    if (!report.is_weighing(row))
        return out;
    const ReportRow &r = report.rows[row];
    // The file the row came from: a portion listed with the intermediate
    // weighings may have been weighed in the month before its weighing
    // was finished.
    const QString path = data.file(QString::number(r.month) + QStringLiteral(".txt"));
    StoreError error;
    const w_record found = find_record(path, r.weight_doc, r.registry, &error);
    if (!error.ok()) {
        out.status = ReprintWeighing::Failed;
        out.error = error;
        return out;
    }
    // A missing file gives "-1", no match an empty record.
    if (found.weight_doc != r.weight_doc || !found.time_in.isValid())
        return out;
    Entries entries;
    if (!read_entries(path, found.weight_doc, found.registry, &entries, &error)) {
        out.status = ReprintWeighing::Failed;
        out.error = error;
        return out;
    }
    out.status = ReprintWeighing::Found;
    out.record = found;
    out.entries = entries.entries;
    return out;
}
