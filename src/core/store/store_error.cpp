#include "core/store/store_error.h"

QString StoreError::text() const
{
    if (line <= 0)
        return message;
    QString out = QStringLiteral("Plik „%1”, wiersz %2: %3").arg(file).arg(line).arg(message);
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
