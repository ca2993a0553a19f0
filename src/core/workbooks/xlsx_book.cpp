/*
 * Writes a new .xlsx through libxlsxwriter, which is loaded at the first open(). open() creates an
 * empty scratch file beside the target and starts a constant-memory workbook on it. add_sheet()
 * makes the sheet that later writes go to, and format_of() makes one library format per style and
 * keeps it. close() has the library write the file, syncs it to disk and renames it over the
 * target. discard() runs on every failure and in the destructor: it frees the workbook and unlinks
 * the scratch file. The calls go in this order: open, add_sheet or write_sheet, the writes, then
 * close.
 */
#include "core/workbooks/xlsx_book.h"

#include "core/store/file_io.h"
#include "core/store/lazy_library.h"

#include <QFileInfo>

#include <xlsxwriter.h>

#include <fcntl.h>

#include <cerrno>

namespace {

// libxlsxwriter, opened when a first workbook is written.
// clang-format off
#define WAGA_XLSX_FUNCTIONS(X) \
    X(workbook_new_opt) \
    X(workbook_close) \
    X(workbook_add_format) \
    X(workbook_add_worksheet) \
    X(format_set_bold) \
    X(format_set_num_format) \
    X(worksheet_set_column) \
    X(worksheet_write_string) \
    X(worksheet_write_number) \
    X(lxw_strerror)
// clang-format on

struct XlsxApi
{
    // WAGA_XLSX_FUNCTIONS applies the member macro once to each listed function name.
    WAGA_XLSX_FUNCTIONS(WAGA_API_MEMBER)
};

const LoadedApi<XlsxApi> &xlsx_library()
{
    // As a function-local static, the library is loaded once, at the first call, and that outcome
    // is kept for the process. A failed load is not tried again, and every later open() reports
    // the same `why`.
    static const LoadedApi<XlsxApi> loaded =
        load_api<XlsxApi>(WAGA_SONAME_XLSXWRITER, [](LazyLibrary &library, XlsxApi &api) {
            // The lambda's value is `true` followed by one expansion of the resolve macro for each
            // listed function.
            return true WAGA_XLSX_FUNCTIONS(WAGA_API_RESOLVE);
        });
    return loaded;
}

// Every call but open()'s comes after open() has found the library.
const XlsxApi &xlsx()
{
    return *xlsx_library().api();
}

} // namespace

namespace {

// UTF-8 of `text` into `out`, NUL-terminated, byte for byte what
// QString::toUtf8() makes ('?' for a lone surrogate) without an array of
// its own for each cell.
void put_utf8(QStringView text, std::string *out)
{
    // One UTF-16 unit gives at most 3 bytes, and a surrogate pair gives 4 bytes from its 2 units,
    // so 3 bytes per unit plus the NUL is always enough. "€" is one unit and 3 bytes. The string
    // only grows over the cells, and the NUL marks where the text ends.
    out->resize(size_t(text.size()) * 3 + 1);
    char *p = out->data();
    const char16_t *c = text.utf16();
    const char16_t *const end = c + text.size();
    for (; c < end; ++c) {
        const char32_t u = *c;
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && c + 1 < end && QChar::isLowSurrogate(c[1])) {
            // A high surrogate followed by a low one is one code point, e.g. U+1F600, written as 4
            // bytes. The low unit is consumed here.
            const char32_t v = QChar::surrogateToUcs4(char16_t(u), c[1]);
            ++c;
            *p++ = char(0xF0 | (v >> 18));
            *p++ = char(0x80 | ((v >> 12) & 0x3F));
            *p++ = char(0x80 | ((v >> 6) & 0x3F));
            *p++ = char(0x80 | (v & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            *p++ = '?';
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p = '\0';
}

} // namespace

XlsxBook::XlsxBook(QString target) : target_(std::move(target)) {}

XlsxBook::~XlsxBook()
{
    // Because of this, a book destroyed without close() removes its scratch file and leaves the
    // target untouched.
    discard();
}

void XlsxBook::discard()
{
    // book_ is set only after open() has found the library, so xlsx() is safe to dereference here.
    if (book_) {
        // The library frees a workbook only by writing it; what it wrote
        // goes with the scratch file.
        xlsx().workbook_close(book_);
        book_ = nullptr;
    }
    if (!scratch_.isEmpty()) {
        file_io::unlink(scratch_);
        scratch_.clear();
    }
    sheet_ = nullptr;
    formats_.clear();
    bold_formats_.clear();
}

Result XlsxBook::failure(const QString &detail) const
{
    // The detail is given twice: inside the message with the target's name, and on its own as the
    // error's detail.
    return Result::failed(StoreError::of_file(
        target_, QString::fromUtf8("Błąd zapisu do pliku %1: %2").arg(target_, detail), detail));
}

Result XlsxBook::open()
{
    // Opening again throws away any unfinished workbook and its scratch file first.
    discard();
    scratch_ = file_io::scratch_path(target_, "xlsx");
    // The library opens its file only when the workbook is closed; making
    // the scratch file now finds a missing or read-only folder at once.
    const int fd = file_io::open(scratch_, O_WRONLY | O_CREAT | O_EXCL, 0644);
    // With O_EXCL, a failure may mean the file exists and is not this book's. Clearing scratch_
    // first keeps discard() from unlinking it.
    if (fd < 0) {
        const QString detail = file_io::error_text(errno);
        scratch_.clear();
        return failure(detail);
    }
    // The empty file is left for the library to overwrite when the workbook is closed.
    file_io::close(fd);
    // The library is loaded only after the folder has been checked. On failure, discard() removes
    // the empty scratch file, and `why` carries the loader's reason.
    if (!xlsx_library().api()) {
        discard();
        return failure(xlsx_library().why);
    }
    lxw_workbook_options options = {};
    // In constant-memory mode rows are flushed as they are written, which is why rows must come in
    // ascending order.
    options.constant_memory = LXW_TRUE;
    // QFile::encodeName gives the path in the local file-name encoding that the C library expects.
    book_ = xlsx().workbook_new_opt(QFile::encodeName(scratch_).constData(), &options);
    if (!book_) {
        discard();
        return failure(QStringLiteral("libxlsxwriter: workbook_new_opt"));
    }
    return Result::done();
}

lxw_format *XlsxBook::format_of(const CellStyle &style)
{
    // With no book, or the default look, null is returned, and the library uses its default
    // format. Bold and plain styles live in separate maps, so the number format alone is the key.
    // {bold, "#,##0.00"} and {plain, "#,##0.00"} therefore get two formats, and plain bold is
    // keyed by the empty string in bold_formats_.
    if (!book_ || (!style.bold && style.number_format.isEmpty()))
        return nullptr;
    // Looked up for every number of a long list: by reference, no key made.
    QHash<QString, lxw_format *> &formats = style.bold ? bold_formats_ : formats_;
    if (lxw_format *known = formats.value(style.number_format))
        return known;
    // The format belongs to the workbook. Its pointer stays valid only until close(), which also
    // empties both caches.
    lxw_format *format = xlsx().workbook_add_format(book_);
    if (style.bold)
        xlsx().format_set_bold(format);
    if (!style.number_format.isEmpty())
        xlsx().format_set_num_format(format, style.number_format.toUtf8().constData());
    formats.insert(style.number_format, format);
    return format;
}

Result XlsxBook::add_sheet(const QString &name)
{
    if (!book_)
        return failure(QStringLiteral("workbook not open"));
    const QByteArray utf8 = name.toUtf8();
    // An empty name is passed as null, so the library gives the sheet its default name.
    sheet_ = xlsx().workbook_add_worksheet(book_, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet_)
        return failure(QStringLiteral("libxlsxwriter: worksheet \"%1\"").arg(name));
    return Result::done();
}

Result XlsxBook::set_column_width(int column, double width)
{
    if (!sheet_)
        return failure(QStringLiteral("no sheet"));
    // Columns count from 1 here and from 0 in the library: column 1 becomes col 0. First and last
    // are the same, so one column is set.
    const lxw_error e = xlsx().worksheet_set_column(sheet_, lxw_col_t(column - 1),
                                                    lxw_col_t(column - 1), width, nullptr);
    return e == LXW_NO_ERROR ? Result::done() : failure(QString::fromUtf8(xlsx().lxw_strerror(e)));
}

Result XlsxBook::write_text(int row, int column, const QString &text, const CellStyle &style)
{
    if (!sheet_)
        return failure(QStringLiteral("no sheet"));
    return write_text(row, column, QStringView(text), format_of(style));
}

Result XlsxBook::write_text(int row, int column, QStringView text, lxw_format *format)
{
    if (!sheet_)
        return failure(QStringLiteral("no sheet"));
    // Empty text with no format leaves the cell empty. Empty text with a format is still written,
    // so the style shows.
    if (text.isEmpty() && !format)
        return Result::done();
    // The library copies the string; the buffer serves the next cell.
    put_utf8(text, &text_);
    // Row 1 becomes library row 0, and the same shift applies to the column.
    const lxw_error e = xlsx().worksheet_write_string(sheet_, lxw_row_t(row - 1),
                                                      lxw_col_t(column - 1), text_.data(), format);
    return e == LXW_NO_ERROR ? Result::done() : failure(QString::fromUtf8(xlsx().lxw_strerror(e)));
}

Result XlsxBook::write_number(int row, int column, double value, const CellStyle &style)
{
    if (!sheet_)
        return failure(QStringLiteral("no sheet"));
    return write_number(row, column, value, format_of(style));
}

Result XlsxBook::write_number(int row, int column, double value, lxw_format *format)
{
    if (!sheet_)
        return failure(QStringLiteral("no sheet"));
    const lxw_error e = xlsx().worksheet_write_number(sheet_, lxw_row_t(row - 1),
                                                      lxw_col_t(column - 1), value, format);
    return e == LXW_NO_ERROR ? Result::done() : failure(QString::fromUtf8(xlsx().lxw_strerror(e)));
}

Result XlsxBook::write_sheet(const SheetData &sheet)
{
    if (Result added = add_sheet(sheet.name); !added.ok())
        return added;
    // Widths are set before any cell is written.
    for (auto it = sheet.column_widths.cbegin(); it != sheet.column_widths.cend(); ++it) {
        if (Result set = set_column_width(it.key(), it.value()); !set.ok())
            return set;
    }
    // The map keeps (row, column) order: the order a row-by-row sheet
    // must be written in.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const SheetCell &c = it.value();
        const Result written =
            c.value.typeId() == QMetaType::QString
                ? write_text(it.key().first, it.key().second, c.value.toString(), c.style)
                : write_number(it.key().first, it.key().second, c.value.toDouble(), c.style);
        if (!written.ok())
            return written;
    }
    return Result::done();
}

Result XlsxBook::close()
{
    if (!book_)
        return failure(QStringLiteral("workbook not open"));
    // The library writes and frees the workbook whether or not this succeeds. So the pointers and
    // cached formats are dropped before the error is checked.
    const lxw_error e = xlsx().workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    formats_.clear();
    bold_formats_.clear();
    if (e != LXW_NO_ERROR) {
        const QString detail = QString::fromUtf8(xlsx().lxw_strerror(e));
        // book_ is already null here, so discard() only removes the scratch file and does not
        // close the workbook twice.
        discard();
        return failure(detail);
    }
    // The library writes through stdio without syncing: the workbook is
    // made durable before it takes the target's place.
    const int fd = file_io::open(scratch_, O_RDONLY);
    if (fd < 0 || file_io::fsync(fd) != 0) {
        const QString detail = file_io::error_text(errno);
        if (fd >= 0)
            file_io::close(fd);
        discard();
        return failure(detail);
    }
    file_io::close(fd);
    // The scratch file lies in the target's folder, so the finished workbook takes the target's
    // name without being copied.
    if (file_io::rename(scratch_, target_) != 0) {
        const QString detail = file_io::error_text(errno);
        discard();
        return failure(detail);
    }
    // The scratch name no longer exists. Clearing it keeps a later discard() from unlinking a file
    // that might take that name.
    scratch_.clear();
    // The folder is synced so that the rename itself is kept on disk. Its result is not checked,
    // because the target is already in place.
    file_io::sync_folder(QFileInfo(target_).absolutePath());
    return Result::done();
}
