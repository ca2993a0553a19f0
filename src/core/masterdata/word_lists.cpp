/*
 * Loads and edits one-entry-per-line word lists, and reads the VAT rates from vat.txt.
 */
#include "core/masterdata/word_lists.h"

#include "core/store/fields.h"

Result dictionary_load(const QString &path, QStringList *entries)
{
    Result read = read_lines(path, entries);
    // Empty lines are dropped whether or not the read succeeded.
    entries->removeAll(QString());
    return read;
}

Result dictionary_add(const QString &path, const QString &entry)
{
    // The entry is a whole line: a line break in it would make two entries,
    // and a tab one that dictionary_remove could never find.
    const QString line = clean_field(entry);
    if (line.isEmpty())
        return Result::done();
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.failed())
        return read;
    // The whole cleaned line is compared here, while dictionary_remove compares field 1.
    if (lines.contains(line))
        return Result::done();
    return append_line(path, line);
}

Result dictionary_remove(const QString &path, const QString &entry)
{
    const Result removed = replace_lines(
        path, text_match([&](const QString &line) { return field(line, 1) == entry; }),
        std::nullopt);
    // A missing file counts as already removed.
    return removed.status == Result::Missing ? Result::done() : removed;
}

Result vat_rates(const QString &path, QStringList *rates)
{
    rates->clear();
    QStringList lines;
    // The read result is returned even on failure, with rates holding whatever was collected from
    // the lines read.
    const Result read = read_lines(path, &lines);
    for (const QString &line : lines) {
        if (const QString rate = field(line, 1); !rate.isEmpty())
            rates->append(rate);
    }
    return read;
}

Result vat_default(const QString &path, QString *rate)
{
    *rate = QStringLiteral("zw.");
    QStringList lines;
    // Any result that is not ok is returned at once, with the rate left at "zw.".
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    if (!lines.isEmpty()) {
        if (const QString first = field(lines.first(), 1); !first.isEmpty())
            *rate = first;
    }
    return Result::done();
}

QString vat_missing_text()
{
    return QStringLiteral("Nie znaleziono pliku ze stawkami VAT!");
}
