#pragma once

#include "core/store/result.h"
#include "core/workbooks/xlsx_book.h"

#include <QString>

#include <functional>

// The two workbook formats the station writes, as `Wersja_excel` chooses
// them: 0 the old binary .xls, 1 .xlsx. A new workbook is always made as
// .xlsx; an .xls is that workbook converted by the office suite.
enum class WorkbookFormat
{
    Xls = 0,
    Xlsx = 1
};

WorkbookFormat workbook_format(int wersja_excel);
QString workbook_extension(WorkbookFormat format); // ".xls" or ".xlsx"
// The format a chosen name asks for by its extension, else `fallback`.
WorkbookFormat workbook_format_of(const QString &path, WorkbookFormat fallback);
// A name chosen without an extension gets the format's.
QString with_workbook_extension(const QString &path, WorkbookFormat format);
// The rows a sheet holds: 65,536 in .xls (the suite drops the rest
// without a word), 1,048,576 in .xlsx.
int workbook_max_rows(WorkbookFormat format);

// Saves `source` (an .xlsx) as `target` in the old format, whole or not at
// all. Failed with the key M_FREPORT_NOEXCEL_ERROR when there is no office
// suite to do it. OfficeSuite::convert is one.
using WorkbookConverter = std::function<Result(const QString &source, const QString &target)>;
// Fills a book that is open, sheets and cells.
using WorkbookFill = std::function<Result(XlsxBook &book)>;

// Writes the workbook `fill` makes as `target` in `format`. The target is
// replaced only by a complete workbook: on any failure the old file stays,
// or none, and no scratch file is left.
Result save_workbook(const QString &target, WorkbookFormat format, const WorkbookFill &fill,
                     const WorkbookConverter &to_xls);

// The failure of a missing office suite, keyed for the message table.
StoreError no_office_suite_error();
