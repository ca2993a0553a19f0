/*
 * Builds a weighing document number from a pattern and cuts it to the stored width. Placeholders
 * are filled in the order %n%, %y%, %m%, %d%, each once.
 */
#include "core/weighing/doc_number.h"

#include "core/store/record.h"

namespace {

void replace_first(QString *text, QLatin1String placeholder, const QString &value)
{
    // The search ignores letter case, so "%N%" matches as well; only the first hit is replaced,
    // and a pattern without the placeholder is returned unchanged.
    const qsizetype at = text->indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text->replace(at, placeholder.size(), value);
}

} // namespace

QString doc_number_compose(const QString &pattern, int counter, const QDateTime &weighing_time)
{
    const QDate date = weighing_time.date();
    QString number = pattern;
    replace_first(&number, QLatin1String("%n%"), QString::number(counter));
    // Year padded to 4 digits, month and day to 2: pattern "WZ/%n%/%m%/%y%" with counter 7 on
    // 2011-03-15 gives "WZ/7/03/2011".
    replace_first(&number, QLatin1String("%y%"),
                  QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
    replace_first(&number, QLatin1String("%m%"),
                  QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    replace_first(&number, QLatin1String("%d%"),
                  QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    return number;
}

QString doc_number_cut(const QString &number)
{
    // Cut to the width of record field 2, the document-number field.
    return number.left(record_field_width(2));
}
