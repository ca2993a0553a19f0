#include "core/masterdata/word_lists.h"

#include "core/store/fields.h"

QStringList dictionary_load(const QString &path, QString *error)
{
    QStringList lines;
    if (read_lines(path, &lines, error) != ReadStatus::Ok)
        return {};
    lines.removeAll(QString());
    return lines;
}

bool dictionary_add(const QString &path, const QString &entry, QString *error)
{
    // The entry is a whole line: a line break in it would make two entries,
    // and a tab one that dictionary_remove could never find.
    const QString line = clean_field(entry);
    if (line.isEmpty())
        return true;
    QStringList lines;
    const ReadStatus status = read_lines(path, &lines, error);
    if (status == ReadStatus::Failed)
        return false;
    if (lines.contains(line))
        return true;
    return append_line(path, line, error);
}

bool dictionary_remove(const QString &path, const QString &entry, QString *error)
{
    const RewriteStatus status = rewrite_file(
        path,
        [&](const QString &line, int) {
            return field(line, 1) == entry ? LineAction::drop() : LineAction::copy();
        },
        error);
    return status == RewriteStatus::Ok || status == RewriteStatus::Missing;
}

ReadStatus vat_rates(const QString &path, QStringList *rates, QString *error)
{
    rates->clear();
    QStringList lines;
    const ReadStatus status = read_lines(path, &lines, error);
    for (const QString &line : lines) {
        if (const QString rate = field(line, 1); !rate.isEmpty())
            rates->append(rate);
    }
    return status;
}

QString vat_default(const QString &path)
{
    QStringList lines;
    if (read_lines(path, &lines) == ReadStatus::Ok && !lines.isEmpty()) {
        if (const QString rate = field(lines.first(), 1); !rate.isEmpty())
            return rate;
    }
    return QStringLiteral("zw.");
}

QString vat_missing_text()
{
    return QStringLiteral("Nie znaleziono pliku ze stawkami VAT!");
}
