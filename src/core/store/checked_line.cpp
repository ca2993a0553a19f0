/*
 * Adds and verifies the SHA-1 check that closes each outbox line, and percent-encodes field bytes.
 * The check covers exactly the text before the final tab, so checked_line_fields verifies a line
 * against what with_line_check was given.
 */
#include "core/store/checked_line.h"

#include <QCryptographicHash>

namespace {

QString check_of(QStringView text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha1).toHex().left(8));
}

} // namespace

QString with_line_check(const QString &text)
{
    return text + QLatin1Char('\t') + check_of(text);
}

bool checked_line_fields(const QString &line, QStringList *fields)
{
    QStringList all = line.split(QLatin1Char('\t'));
    // line.size() - 9 drops the tab and the eight check digits: for "a\tb\t" plus a check (12
    // characters), the check is taken over "a\tb".
    if (all.size() < 2 || all.last().size() != 8 ||
        check_of(QStringView(line).left(line.size() - 9)) != all.last())
        return false;
    all.removeLast();
    *fields = all;
    return true;
}

QString printable_field(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const uchar u = uchar(c);
        // '%' is escaped too, so each % in a field starts an escape; byte 0x09 becomes %09.
        if (u >= 0x20 && u <= 0x7e && u != '%')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

bool field_bytes(QStringView field, QByteArray *bytes)
{
    for (QChar c : field)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    *bytes = QByteArray::fromPercentEncoding(field.toLatin1());
    return true;
}
