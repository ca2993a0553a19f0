#include "core/report/report_workbook.h"

#include <array>

namespace {

// The number format that shows as many decimals as the cell's text has.
CellStyle style_with_decimals(int decimals)
{
    CellStyle style;
    style.number_format = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0'))
                                       : QStringLiteral("0");
    return style;
}

Result write_header(XlsxBook &book, const ReportWords &words)
{
    for (int c = 0; c < kReportColumns; ++c) {
        if (Result written = book.write_text(1, c + 1, words.columns.value(c)); !written.ok())
            return written;
    }
    return Result::done();
}

} // namespace

Result fill_report_workbook(XlsxBook &book, const Report &report, const ReportWords &words,
                            int max_rows)
{
    const int data_rows = qMax(1, max_rows - 1);
    std::array<CellStyle, 10> styles;
    for (int d = 0; d < int(styles.size()); ++d)
        styles[d] = style_with_decimals(d);
    int sheet_row = 0;
    for (int row = 0; row < report.list_rows(); ++row) {
        if (row % data_rows == 0) {
            if (Result added = book.add_sheet(); !added.ok())
                return added;
            if (Result header = write_header(book, words); !header.ok())
                return header;
            sheet_row = 2;
        }
        for (int c = 0; c < kReportColumns; ++c) {
            const ReportColumn column = ReportColumn(c);
            const QString text = report_cell(report, words, row, column);
            if (text.isEmpty())
                continue;
            bool number = false;
            const double value = report_numeric_column(column) ? text.toDouble(&number) : 0;
            Result written;
            if (number) {
                const qsizetype point = text.indexOf(QLatin1Char('.'));
                const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
                written = book.write_number(sheet_row, c + 1, value,
                                            decimals < int(styles.size())
                                                ? styles[decimals]
                                                : style_with_decimals(decimals));
            } else {
                written = book.write_text(sheet_row, c + 1, text);
            }
            if (!written.ok())
                return written;
        }
        ++sheet_row;
    }
    // A list never generated still gets a sheet with its header.
    if (report.list_rows() == 0) {
        if (Result added = book.add_sheet(); !added.ok())
            return added;
        return write_header(book, words);
    }
    return Result::done();
}

Result save_report_workbook(const QString &path, WorkbookFormat format, const Report &report,
                            const ReportWords &words, const WorkbookConverter &to_xls)
{
    const int max_rows = workbook_max_rows(format);
    return save_workbook(
        path, format,
        [&](XlsxBook &book) { return fill_report_workbook(book, report, words, max_rows); },
        to_xls);
}
