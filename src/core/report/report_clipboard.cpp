/*
 * Prepares a report for pasting into a spreadsheet in pieces. The operator's typed first row
 * becomes an index, and report_clipboard_text writes the header and at most kReportClipboardRows
 * rows from that index on, with the system's decimal separator in numeric columns.
 */
#include "core/report/report_clipboard.h"

#include "core/store/texts.h"

#include <algorithm>

QString report_clipboard_warning(int row_count)
{
    return QString::fromUtf8("Rozmiar tabeli (%1 wierszy) jest więszy niż pojemność schowka (%2 "
                             "wierszy).\rDo schowka zostanie skopiowany tylko fragment tabeli, "
                             "począwszy od wskazanego wiersza.")
        .arg(row_count)
        .arg(kReportClipboardRows);
}

// "1" gives 0 and the row count gives the last index; "0", a number past the count, or a
// non-number give none.
std::optional<int> report_clipboard_first_row(const QString &typed, int row_count)
{
    int row = 0;
    if (!parse_int(typed, &row) || row < 1 || row > row_count)
        return std::nullopt;
    return row - 1;
}

QString report_clipboard_text(const Report &report, const ReportWords &words, int first,
                              QChar decimal_separator)
{
    const QString line_end = QStringLiteral("\r\n");
    QString text = words.columns.join(QLatin1Char('\t')) + line_end;
    // With 2,500 listed rows and first at 2,000, end is 2,500 and 500 rows are copied. A negative
    // first starts at 0.
    const int end = std::min(report.list_rows(), first + kReportClipboardRows);
    for (int r = std::max(0, first); r < end; ++r) {
        QStringList cells = report_row_cells(report, words, r);
        for (int c = 0; c < kReportColumns; ++c) {
            if (report_numeric_column(ReportColumn(c)))
                cells[c] = with_decimal_separator(cells[c], decimal_separator);
        }
        text += cells.join(QLatin1Char('\t')) + line_end;
    }
    return text;
}
