#pragma once

#include "core/report/report.h"
#include "core/workbooks/workbook_file.h"

// The report list as a workbook: a header row of the column captions, then
// every row of the list as it shows it, the last one (totals or "no
// weighings") included. Masses and money are numbers, formatted with the
// decimals the list shows, so that a spreadsheet can sum them; every other
// cell is text, and an empty cell stays empty.

// Fills the book with the list, on as many sheets as `max_rows` a sheet
// (header included) asks for: each sheet starts with the header row.
Result fill_report_workbook(XlsxBook &book, const Report &report, const ReportWords &words,
                            int max_rows);

// Saves the list as `path` in `format`; an .xls goes through `to_xls`.
Result save_report_workbook(const QString &path, WorkbookFormat format, const Report &report,
                            const ReportWords &words, const WorkbookConverter &to_xls);
