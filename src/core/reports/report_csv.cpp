/*
 * Builds CSV bytes from a report: a header line of the column words, then one line per report row,
 * each encoded as UTF-8 and ended by CR LF.
 */
#include "core/reports/report_csv.h"

namespace {

QString csv_field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the field is wrapped, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csv_line(const QStringList &cells)
{
    QStringList fields;
    fields.reserve(cells.size());
    for (const QString &c : cells)
        fields << csv_field(c);
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

QByteArray report_csv(const Report &report, const ReportWords &words)
{
    QByteArray out = csv_line(words.columns);
    for (int r = 0; r < report.rows.size(); ++r)
        out += csv_line(report_row_cells(report, words, r));
    return out;
}
