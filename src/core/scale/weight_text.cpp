#include "core/scale/weight_text.h"

#include "core/store/texts.h"

#include <array>

namespace {

// Longest kept text read on the fast path. Longer texts (never from a frame,
// which is cut to 8 characters first) go through parse_number.
constexpr int kFastLength = 15;

constexpr std::array<double, kFastLength + 1> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool kept(char16_t c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == ',' || c == '.';
}

// The same reading as parse_number for texts of at most kFastLength
// characters, without allocating: an integer of at most 15 digits and a power
// of ten below 1e16 are exact doubles, so their quotient is the correctly
// rounded value that a decimal conversion gives.
bool read_short(const char16_t *text, int size, double *value)
{
    int i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++i;
    qint64 mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; -1 while no point was seen
    for (; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if ((c == '.' || c == ',') && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    double v = double(mantissa);
    if (fraction > 0)
        v /= kPowersOfTen[fraction];
    *value = negative ? -v : v;
    return true;
}

} // namespace

QString normalise_weight(QStringView text, int decimals, bool in_megagrams)
{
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
    const bool ok = long_text.isEmpty() ? read_short(short_text, short_size, &value)
                                        : parse_number(long_text, &value);
    if (!ok)
        return kWeightError;
    if (in_megagrams)
        value /= 1000;
    return mass_text(value, decimals);
}

CurrentWeight read_current_weight(const QString &display_text, double *value)
{
    if (display_text.isEmpty() || display_text == kNoConnectionText)
        return CurrentWeight::NoWeight;
    return parse_number(display_text, value) ? CurrentWeight::Ok : CurrentWeight::NotANumber;
}
