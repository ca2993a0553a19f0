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

void doc_counter_load(DocCounter *counter, const QString &path, int reset_mode,
                      const QDateTime &now)
{
    QStringList lines;
    if (!read_lines(path, &lines).ok() || lines.isEmpty())
        return;
    int value = 0;
    if (parse_int(lines[0], &value))
        counter->next = value;
    if (lines.size() < 2 || lines[1].size() != 10)
        return;
    if (compared_part(lines[1], reset_mode) != compared_part(date_text(now), reset_mode))
        counter->next = 1;
}

Result doc_counter_read(DocCounter *counter, const QString &path, int reset_mode,
                        const QDateTime &now)
{
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok())
        return read;
    int value = 0;
    if (lines.isEmpty())
        return Result::failed(StoreError::of_file(path, QStringLiteral("plik jest pusty")));
    if (!parse_int(lines[0], &value))
        return Result::failed(StoreError::of_file(
            path, QStringLiteral("„%1” nie jest liczbą całkowitą").arg(lines[0])));
    doc_counter_load(counter, path, reset_mode, now);
    return Result::done();
}

Result doc_counter_save(const DocCounter &counter, const QString &path, const QDateTime &now)
{
    return write_lines(path, {QString::number(counter.next), date_text(now)});
}
