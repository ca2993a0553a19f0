/*
 * Builds StoreError values and words them. text() and text_with() put the file and line first only
 * when the error points at a line; keyed() fills the message from the store table and keeps the
 * key and arguments for a translated table.
 */
#include "core/store/store_error.h"

#include "core/store/store_messages.h"

QString StoreError::text() const
{
    return text_with(message);
}

QString StoreError::text_with(const QString &worded) const
{
    if (line <= 0)
        return worded;
    QString out = QStringLiteral("Plik „%1”, wiersz %2: %3").arg(file).arg(line).arg(worded);
    if (further_lines > 0)
        out += QStringLiteral(" (dalsze nieczytelne wiersze: %1)").arg(further_lines);
    return out;
}

StoreError StoreError::at_line(const QString &file, int line, const QString &message)
{
    StoreError e;
    e.file = file;
    e.line = line;
    e.message = message;
    return e;
}

StoreError StoreError::of_file(const QString &file, const QString &message, const QString &detail)
{
    StoreError e;
    e.file = file;
    e.message = message;
    e.detail = detail;
    return e;
}

StoreError StoreError::keyed(const char *key, const QStringList &args, const QString &file,
                             const QString &detail)
{
    StoreError e = of_file(file, store_message(key, args), detail);
    e.key = QString::fromLatin1(key);
    e.args = args;
    return e;
}
