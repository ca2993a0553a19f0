/*
 * Turns a report into CSV. report_csv writes the captions and then each row through
 * append_csv_line, which joins fields with commas, ends the row with CR LF and appends its UTF-8
 * bytes. append_field quotes a field only when it needs it.
 */
#include "core/report/report_csv.h"

namespace {

// A field with a comma, quote, CR or LF is enclosed in quotes, with each inner quote doubled, so
// a"b,c becomes "a""b,c". Any other field goes in as is.
void append_field(QString *line, const QString &text)
{
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        line->append(text);
        return;
    }
    line->append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            line->append(QLatin1Char('"'));
        line->append(c);
    }
    line->append(QLatin1Char('"'));
}

} // namespace

void append_csv_line(QByteArray *out, QString *line, const QStringList &cells)
{
    // Emptied first, so nothing from the previous row carries over in the reused buffer.
    line->clear();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line->append(QLatin1Char(','));
        append_field(line, cells[i]);
    }
    line->append(QStringLiteral("\r\n"));
    out->append(line->toUtf8());
}

QByteArray report_csv(const Report &report, const ReportWords &words)
{
    QByteArray out;
    out.reserve((report.rows.size() + 1) * 200);
    QString line;
    line.reserve(512);
    append_csv_line(&out, &line, words.columns);
    for (int r = 0; r < report.rows.size(); ++r)
        append_csv_line(&out, &line, report_row_cells(report, words, r));
    return out;
}
