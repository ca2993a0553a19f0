/*
 * Chooses the workbook format from a setting or a chosen file name, gives each format its
 * extension and row limit, and saves a workbook. An .xlsx is written straight through XlsxBook:
 * open, the caller's fill, then close. An .xls is first written the same way as an .xlsx under a
 * scratch name beside the target, then handed to the converter. A failure at any step comes back
 * as the Result, and the later steps are not run.
 */
#include "core/workbooks/workbook_file.h"

#include "core/store/file_io.h"

#include <QFileInfo>

WorkbookFormat workbook_format(int wersja_excel)
{
    // Only 1 gives Xlsx; 0, and any other value a bad setting may hold, gives Xls.
    return wersja_excel == 1 ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
}

QString workbook_extension(WorkbookFormat format)
{
    return format == WorkbookFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
}

WorkbookFormat workbook_format_of(const QString &path, WorkbookFormat fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return WorkbookFormat::Xlsx;
    if (suffix == QLatin1String("xls"))
        return WorkbookFormat::Xls;
    return fallback;
}

QString with_workbook_extension(const QString &path, WorkbookFormat format)
{
    // An empty path, as a cancelled chooser gives, stays empty. A name with any suffix, e.g.
    // "raport.csv", is kept as it is. "raport" with Xlsx becomes "raport.xlsx".
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + workbook_extension(format);
}

int workbook_max_rows(WorkbookFormat format)
{
    return format == WorkbookFormat::Xls ? 65536 : XlsxBook::kMaxRows;
}

StoreError no_office_suite_error()
{
    StoreError e =
        StoreError::of_file({}, QString::fromUtf8("Błąd! Brak zainstalowanego programu Excel."));
    e.key = QStringLiteral("M_FREPORT_NOEXCEL_ERROR");
    return e;
}

namespace {

Result write_xlsx(const QString &target, const WorkbookFill &fill)
{
    XlsxBook book(target);
    // Nothing is filled when the scratch file or the library cannot be had.
    if (Result opened = book.open(); !opened.ok())
        return opened;
    if (Result filled = fill(book); !filled.ok())
        return filled; // the book goes with its scratch file
    return book.close();
}

} // namespace

Result save_workbook(const QString &target, WorkbookFormat format, const WorkbookFill &fill,
                     const WorkbookConverter &to_xls)
{
    if (format == WorkbookFormat::Xlsx)
        return write_xlsx(target, fill);
    // Without a converter no .xls can be made, so this fails before any row is written.
    if (!to_xls)
        return Result::failed(no_office_suite_error());
    // The new workbook lies beside the target until the suite has saved it
    // in the old format; the suite replaces the target only when done.
    const QString source = file_io::scratch_path(target, "xlsx");
    Result made = write_xlsx(source, fill);
    if (made.ok()) {
        made = to_xls(source, target);
        // The intermediate .xlsx is removed whether the conversion succeeded or not. When
        // write_xlsx failed, that name was never created.
        file_io::unlink(source);
    }
    return made;
}
