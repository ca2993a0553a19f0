/*
 * Turns numbers and times into the fixed text forms of the data files and reads them back.
 * mass_text prints the value to 15 significant decimal digits, rounds that digit string with
 * round_digits and then lays it out with a fixed number of decimals. The date-time helpers read
 * and write one fixed 20-character layout at the same offsets, so a written time reads back
 * unchanged. list_text_compare and sort_list_texts order texts by their Windows-1250 bytes, with
 * only a to z folded to capitals.
 */
#include "core/store/texts.h"

#include "core/store/codepage.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds a string of decimal digits (no point) to `keep` leading digits, half
// away from zero. Returns the carry-adjusted digits (may grow by one digit).
QByteArray round_digits(QByteArray digits, int keep, int *exponent)
{
    // A negative keep means even the first digit lies below the last decimal shown; the exponent
    // is left as it is, and the caller turns this case into plain zero.
    if (keep < 0) {
        digits = "0";
        return digits;
    }
    if (digits.size() <= keep)
        return digits;
    const bool up = digits[keep] >= '5';
    digits.truncate(keep);
    // A carry runs left through the nines: "9995", keep 3, becomes "999", then "000", then "1000"
    // with the exponent one higher, so the result can hold keep + 1 digits.
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            digits[i] = char(digits[i] + 1);
        } else {
            digits.prepend('1');
            ++*exponent;
        }
    }
    return digits;
}

} // namespace

QString mass_text(double value, int decimals, int significant_digits)
{
    decimals = qBound(0, decimals, 9);
    if (!std::isfinite(value))
        value = 0;

    // 15 significant digits are what a double holds reliably; rounding from
    // them (not from the binary expansion) makes 2.675 round to 2.68 as the
    // operator who typed it expects.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde±XX
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1); // value = 0.d1d2.. * 10^(exponent+1)
    const bool negative = std::signbit(value) && value != 0;

    // Digits kept: limited by the significant-digit rule and by the decimals.
    const int by_decimals = exponent + 1 + decimals;
    // The smaller limit wins: 123456789 with 0 decimals has exponent 8, so by_decimals is 9 and
    // keep is 8; rounding gives "12345679", and the layout pads it to "123456790".
    const int keep = std::min(significant_digits, by_decimals);
    digits = round_digits(digits, keep, &exponent);
    // Rounded to nothing: 0.0004 with 3 decimals has exponent -4, so keep is 0 and the digits
    // become empty, which is printed as "0.000". 0.0005 instead carries to "1" with exponent -3
    // and prints "0.001".
    if (keep < 0 || digits.count('0') == digits.size())
        digits = "0", exponent = 0;

    // Lay the digits out as integer and fraction parts.
    const int int_len = exponent + 1;
    QByteArray int_part;
    QByteArray frac_part;
    // A value below 1 gets its leading zeros in the fraction: exponent -3 gives int_len -2, so the
    // digit "1" becomes the fraction "001".
    if (int_len <= 0) {
        int_part = "0";
        frac_part = QByteArray(-int_len, '0') + digits;
    } else if (digits.size() <= int_len) {
        int_part = digits + QByteArray(int_len - digits.size(), '0');
    } else {
        int_part = digits.left(int_len);
        frac_part = digits.mid(int_len);
    }
    if (frac_part.size() < decimals)
        frac_part += QByteArray(decimals - frac_part.size(), '0');
    frac_part.truncate(decimals);

    // The minus sign is left off whatever rounds to zero, so -0.001 with 2 decimals prints "0.00",
    // not "-0.00".
    const bool all_zero =
        int_part.count('0') == int_part.size() && frac_part.count('0') == frac_part.size();
    QByteArray out;
    if (negative && !all_zero)
        out += '-';
    out += int_part;
    if (decimals > 0)
        out += '.' + frac_part;
    return QString::fromLatin1(out);
}

bool parse_number(const QString &text, double *value)
{
    QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            t[i] = '.';
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are
    // rejected.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        const qsizetype exp_start = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9')
            ++j;
        if (j == exp_start)
            return false;
        i = j;
    }
    // Anything left over fails the whole text, so "1 000" and "12kg" are not numbers.
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1String(t), &ok);
    // Text that overflows a double, such as "1e999", is rejected instead of giving infinity.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parse_int(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // On failure *value keeps whatever the caller put there.
    if (ok)
        *value = v;
    return ok;
}

QDateTime make_datetime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QDateTime wall_clock(const QDateTime &local)
{
    // The local time is given the same date and time fields but labelled UTC, with the
    // milliseconds dropped, so that later arithmetic cannot shift it across a daylight-saving
    // change.
    const QDateTime l = local.toLocalTime();
    return QDateTime(l.date(), QTime(l.time().hour(), l.time().minute(), l.time().second()),
                     Qt::UTC);
}

namespace {

// Writes exactly `count` digits from right to left, filling with zeros; a value with more digits
// loses its leading ones.
void put_digits(char16_t *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
}

} // namespace

QString datetime_text(const QDateTime &dt)
{
    if (dt.isNull() || !dt.isValid())
        return {};
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Years that do not fit in four digits take the slow Qt path.
    if (d.year() < 0 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss"));
    // By hand: toString reads its pattern anew on every call, and a report
    // writes two times for each of a year of weighings.
    char16_t text[] = u"0000-00-00, 00:00:00";
    // The offsets 0, 5, 8, 12, 15 and 18 are the same ones that parse_datetime reads back.
    put_digits(text, d.year(), 4);
    put_digits(text + 5, d.month(), 2);
    put_digits(text + 8, d.day(), 2);
    put_digits(text + 12, t.hour(), 2);
    put_digits(text + 15, t.minute(), 2);
    put_digits(text + 18, t.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 20);
}

QString date_text(const QDateTime &dt)
{
    if (dt.isNull() || !dt.isValid())
        return {};
    return dt.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

bool digits_at(const QString &text, int from, int count, int *value)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = v;
    return true;
}

} // namespace

bool parse_datetime(const QString &text, QDateTime *dt)
{
    // Only the first 20 characters are checked; anything after them is ignored.
    if (text.size() < 20)
        return false;
    int y, mo, d, h, mi, s;
    if (!digits_at(text, 0, 4, &y) || !digits_at(text, 5, 2, &mo) || !digits_at(text, 8, 2, &d) ||
        !digits_at(text, 12, 2, &h) || !digits_at(text, 15, 2, &mi) || !digits_at(text, 18, 2, &s))
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid() || !QTime::isValid(h, mi, s))
        return false;
    *dt = QDateTime(date, QTime(h, mi, s), Qt::UTC);
    return true;
}

QChar detect_system_decimal_separator()
{
    // A locale that writes "1,23" gives ','.
    const QString s = QLocale::system().toString(1.23, 'f', 2);
    return s.size() > 1 ? s[1] : QLatin1Char('.');
}

QString with_decimal_separator(QString number_text, QChar separator)
{
    // Both marks are replaced, so text in either form ends up with the same separator.
    number_text.replace(QLatin1Char('.'), separator);
    number_text.replace(QLatin1Char(','), separator);
    return number_text;
}

QString polish_upper(const QString &text)
{
    static const QString small = QString::fromUtf8("ąćęłńóśźż");
    static const QString capital = QString::fromUtf8("ĄĆĘŁŃÓŚŹŻ");
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z') {
            c = QChar(char16_t(u - 'a' + 'A'));
        } else if (u > 127) {
            const qsizetype i = small.indexOf(c);
            if (i >= 0)
                c = capital[i];
        }
    }
    return out;
}

int list_text_compare(const QString &a, const QString &b)
{
    const QByteArray x = cp1250_encode(a);
    const QByteArray y = cp1250_encode(b);
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto key = [](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return (u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u;
        };
        // Only a to z are folded, so "abc" sorts before "ABD" (C 67 against D 68), while ą and Ą
        // keep their own byte values and differ.
        const int d = key(x[i]) - key(y[i]);
        if (d)
            return d;
    }
    // When one text is a prefix of the other, the shorter one comes first.
    return int(x.size() - y.size());
}

void sort_list_texts(QStringList *texts)
{
    // The sort is stable, so texts that compare equal, such as "abc" and "ABC", keep their input
    // order.
    std::stable_sort(texts->begin(), texts->end(), [](const QString &a, const QString &b) {
        return list_text_compare(a, b) < 0;
    });
}
