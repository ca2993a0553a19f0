/*
 * Parses a URL query once into decoded name/value pairs and lets a route read them by name as
 * text, date, bounded integer or choice. Each reader records the name in known_ and reports a
 * failure through fail, which keeps only the first. A route calls error after all its reads: it
 * returns that first failure, or else names any parameter the route never read.
 */
#include "core/serve/query_params.h"

#include <QRegularExpression>

namespace {

// The form encoding every client's URL library writes (a blank as "+", a
// "+" as %2B): read from the encoded text, as decoding first would leave
// the two alike.
QString form_decoded(QString encoded)
{
    // Turning '+' into a blank before percent decoding keeps an encoded %2B as a literal plus:
    // 'a+b%2Bc' becomes 'a b+c'.
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

} // namespace

QueryParams::QueryParams(const QUrlQuery &query)
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyEncoded))
        items_.append({form_decoded(name), form_decoded(value)});
}

void QueryParams::fail(const QString &message)
{
    if (error_.isEmpty())
        error_ = message;
}

QString QueryParams::text(const QString &name)
{
    if (!known_.contains(name))
        known_.append(name);
    QString found;
    int count = 0;
    for (const auto &[n, v] : items_) {
        if (n == name) {
            found = v;
            ++count;
        }
    }
    // A repeated name is an error, and the last value given is still returned.
    if (count > 1)
        fail(QStringLiteral("parameter '%1' is given more than once").arg(name));
    return found;
}

QDate QueryParams::date(const QString &name, const QDate &absent)
{
    const QString value = text(name);
    if (value.isEmpty())
        return absent;
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    // Both checks must pass: the pattern fixes the shape, and isValid rejects days that do not
    // exist, such as a 30th of February.
    if (!form.match(value).hasMatch() || !d.isValid()) {
        fail(QStringLiteral("parameter '%1': '%2' is not a date (YYYY-MM-DD)").arg(name, value));
        return absent;
    }
    return d;
}

int QueryParams::integer(const QString &name, int absent, int lowest, int highest)
{
    const QString value = text(name);
    if (value.isEmpty())
        return absent;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const int n = value.toInt();
    // The nine-digit limit keeps toInt within int range, and a sign or a blank fails the pattern.
    // For example, integer("limit", 50, 1, 500) given "0" fails the range check and returns 50.
    if (!digits.match(value).hasMatch() || n < lowest || n > highest) {
        fail(QStringLiteral("parameter '%1': '%2' is not a whole number from %3 to %4")
                 .arg(name, value)
                 .arg(lowest)
                 .arg(highest));
        return absent;
    }
    return n;
}

int QueryParams::choice(const QString &name, const QStringList &values)
{
    const QString value = text(name);
    if (value.isEmpty())
        return 0;
    // Matching is exact and case-sensitive. An absent value gives 0, the same index as the first
    // entry.
    const qsizetype i = values.indexOf(value);
    if (i < 0) {
        fail(QStringLiteral("parameter '%1': '%2' is not one of %3")
                 .arg(name, value, values.join(QStringLiteral(", "))));
        return 0;
    }
    return int(i);
}

QString QueryParams::error() const
{
    if (!error_.isEmpty())
        return error_;
    // Unknown names can only be told apart after the route has read every name it accepts, which
    // is why error must come last.
    for (const auto &[n, v] : items_) {
        if (!known_.contains(n))
            return QStringLiteral("unknown parameter '%1'").arg(n);
    }
    return {};
}
