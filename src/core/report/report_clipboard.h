#pragma once

#include "core/report/report.h"

#include <QChar>
#include <QString>

#include <optional>

// The list copied to the clipboard for a spreadsheet: at most this many rows
// at a time, from a row the operator chooses when the list is longer.
constexpr int kReportClipboardRows = 1000;

// The warning shown when the list holds more rows than one copy takes.
QString report_clipboard_warning(int row_count);

// The first row typed by the operator (counted from 1) as an index from 0;
// none for a text that is not a whole number from 1 to the row count.
std::optional<int> report_clipboard_first_row(const QString &typed, int row_count);

// The header of all captions, then the list's rows from `first` (from 0),
// at most kReportClipboardRows, the last row included when it falls into
// them: cells joined by tabs, CR LF after every line, and the masses and
// money written with the system's decimal separator.
QString report_clipboard_text(const Report &report, const ReportWords &words, int first,
                              QChar decimal_separator);
