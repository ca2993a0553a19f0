#include "core/scale/weight_text.h"

#include "core/store/texts.h"

#include <algorithm>
#include <array>

namespace {

// Longest kept text read on the fast path. Longer texts (never from a frame,
// which is cut to 8 characters first) go through parse_number.
constexpr int kFastLength = 15;

constexpr std::array<qint64, 19> kPowersOfTen = {1LL,
                                                 10LL,
                                                 100LL,
                                                 1000LL,
                                                 10000LL,
                                                 100000LL,
                                                 1000000LL,
                                                 10000000LL,
                                                 100000000LL,
                                                 1000000000LL,
                                                 10000000000LL,
                                                 100000000000LL,
                                                 1000000000000LL,
                                                 10000000000000LL,
                                                 100000000000000LL,
                                                 1000000000000000LL,
                                                 10000000000000000LL,
                                                 100000000000000000LL,
                                                 1000000000000000000LL};

bool kept(char16_t c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == ',' || c == '.';
}

// A kept text read as an exact decimal: ±mantissa × 10^-scale.
struct Decimal
{
    bool negative = false;
    qint64 mantissa = 0;
    int scale = 0;
};

// The same syntax as parse_number (optional leading "-", digits, at most one
// point of either kind, at least one digit), without allocating.
bool read_decimal(const char16_t *text, int size, Decimal *d)
{
    int i = 0;
    d->negative = size > 0 && text[0] == '-';
    if (d->negative)
        ++i;
    int digits = 0;
    int fraction = -1; // digits after the point; -1 while no point was seen
    for (; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= '0' && c <= '9') {
            d->mantissa = d->mantissa * 10 + (c - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if ((c == '.' || c == ',') && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    d->scale = qMax(fraction, 0);
    return digits > 0;
}

int digit_count(qint64 n)
{
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// mass_text of an exact decimal, in integers: the same rounding (half away
// from zero at `decimals` places or at the 8th significant digit, whichever
// comes first) without going through printf. Returns false when the number
// is too long for 64 bits; the caller then takes mass_text.
bool exact_mass_text(const Decimal &d, int decimals, QString *out)
{
    constexpr int kSignificant = 8;
    const int digits = d.mantissa == 0 ? 0 : digit_count(d.mantissa);
    // The integer part has at most digits - scale + 1 digits (a carry), so
    // the scaled result below stays under 10^18.
    if (digits - d.scale + decimals > 17 || digits > 15)
        return false;
    qint64 scaled = 0; // the value in units of 10^-decimals
    if (digits > 0) {
        const int keep = std::min(kSignificant, digits - d.scale + decimals);
        const int drop = digits - keep;
        if (keep < 0) {
            scaled = 0;
        } else if (drop > 0) {
            const qint64 rounded = (d.mantissa + 5 * kPowersOfTen[drop - 1]) / kPowersOfTen[drop];
            scaled = rounded * kPowersOfTen[drop - d.scale + decimals];
        } else {
            scaled = d.mantissa * kPowersOfTen[decimals - d.scale];
        }
    }
    // Written from the last digit backwards: fraction, point, integer part, sign.
    char buf[32];
    char *p = buf + sizeof buf;
    qint64 rest = scaled;
    for (int i = 0; i < decimals; ++i) {
        *--p = char('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    do {
        *--p = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (d.negative && scaled != 0)
        *--p = '-';
    const int n = int(buf + sizeof buf - p);
    *out = QString::fromLatin1(p, n);
    return true;
}

} // namespace

QString normalise_weight(QStringView text, int decimals, bool in_megagrams)
{
    decimals = qBound(0, decimals, 9);
    char16_t short_text[kFastLength];
    int short_size = 0;
    QString long_text;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!kept(c))
            continue;
        if (short_size < kFastLength) {
            short_text[short_size++] = c;
        } else {
            if (long_text.isEmpty())
                long_text = QString(reinterpret_cast<const QChar *>(short_text), short_size);
            long_text.append(ch);
        }
    }
    if (short_size == 0)
        return QString();

    double value = 0;
    if (long_text.isEmpty()) {
        Decimal d;
        if (!read_decimal(short_text, short_size, &d))
            return kWeightError;
        if (in_megagrams)
            d.scale += 3;
        QString shown;
        if (exact_mass_text(d, decimals, &shown))
            return shown;
        // An integer of at most 15 digits and a power of ten below 1e19
        // give the correctly rounded quotient, as a decimal conversion does.
        value = double(d.mantissa) / double(kPowersOfTen[d.scale]);
        if (d.negative)
            value = -value;
    } else {
        if (!parse_number(long_text, &value))
            return kWeightError;
        if (in_megagrams)
            value /= 1000;
    }
    return mass_text(value, decimals);
}

CurrentWeight read_current_weight(const QString &display_text, double *value)
{
    if (display_text.isEmpty() || display_text == kNoConnectionText)
        return CurrentWeight::NoWeight;
    return parse_number(display_text, value) ? CurrentWeight::Ok : CurrentWeight::NotANumber;
}
