#include "core/weighing/doc_counter.h"

#include "core/store/text_file.h"
#include "core/store/texts.h"

namespace {

// The part of a yyyy-mm-dd date that a reset mode looks at; none for 0.
QString compared_part(const QString &date, int reset_mode)
{
    switch (reset_mode) {
    case ResetDaily:
        return date;
    case ResetMonthly:
        return date.mid(5, 2);
    case ResetYearly:
        return date.left(4);
    }
    return {};
}

} // namespace

namespace {

// Applies the file's lines; false when the first line is not a number.
bool apply_lines(DocCounter *counter, const QStringList &lines, int reset_mode,
                 const QDateTime &now)
{
    int value = 0;
    const bool number = !lines.isEmpty() && parse_int(lines[0], &value);
    if (number)
        counter->next = value;
    if (lines.size() >= 2 && lines[1].size() == 10 &&
        compared_part(lines[1], reset_mode) != compared_part(date_text(now), reset_mode))
        counter->next = 1;
    return number;
}

} // namespace

Result doc_counter_load(DocCounter *counter, const QString &path, int reset_mode,
                        const QDateTime &now)
{
    QStringList lines;
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    apply_lines(counter, lines, reset_mode, now);
    return Result::done();
}

Result doc_counter_read(DocCounter *counter, const QString &path, int reset_mode,
                        const QDateTime &now)
{
    // One read: the file judged is the file the number comes from.
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok())
        return read;
    if (lines.isEmpty())
        return Result::failed(StoreError::of_file(path, QStringLiteral("plik jest pusty")));
    if (!apply_lines(counter, lines, reset_mode, now))
        return Result::failed(StoreError::of_file(
            path, QStringLiteral("„%1” nie jest liczbą całkowitą").arg(lines[0])));
    return Result::done();
}

Result doc_counter_save(const DocCounter &counter, const QString &path, const QDateTime &now)
{
    return write_lines(path, {QString::number(counter.next), date_text(now)});
}
