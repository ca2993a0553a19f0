#pragma once

#include "core/store/result.h"
#include "core/workbooks/sheet_data.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A new .xlsx workbook written by libxlsxwriter, row by row (constant
// memory: a sheet of a hundred thousand rows costs one row of memory).
// Rows must therefore be written in ascending order within a sheet.
//
// The workbook is written under a scratch name beside the target and takes
// the target's place only when close() succeeds, so that a failure leaves
// the old file or none, never half a workbook under the final name. A book
// destroyed without close() leaves nothing behind.
class XlsxBook
{
public:
    explicit XlsxBook(QString target);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // Fails when the target's folder cannot take a new file (missing,
    // read-only): checked before any row is written, so that a long export
    // is not made in vain.
    Result open();

    // Rows and columns count from 1, as a spreadsheet names them.
    Result add_sheet(const QString &name = {});
    Result set_column_width(int column, double width);
    Result write_text(int row, int column, const QString &text, const CellStyle &style = {});
    Result write_number(int row, int column, double value, const CellStyle &style = {});
    // The same for the cells of a long list: the format taken once from
    // format_of() instead of looked up for every cell.
    Result write_text(int row, int column, QStringView text, lxw_format *format);
    Result write_number(int row, int column, double value, lxw_format *format);
    // The library's format of a style, made at its first use and kept with
    // the book until it is closed; null for the default look.
    lxw_format *format_of(const CellStyle &style);
    // A whole sheet built beforehand: a new sheet, its widths, its cells.
    Result write_sheet(const SheetData &sheet);

    // Writes the file and renames it over the target.
    Result close();

    const QString &target() const { return target_; }

    // The most rows a sheet of this format holds.
    static constexpr int kMaxRows = 1048576;

private:
    Result failure(const QString &detail) const;
    void discard();

    QString target_;
    QString scratch_;
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    QHash<QString, lxw_format *> formats_;      // by number format
    QHash<QString, lxw_format *> bold_formats_; // the same in bold
    // Every text goes to the library as UTF-8 through this one buffer, not
    // a new array for each cell.
    std::string text_;
};
