/*
 * Splits and joins tab-separated data lines, with fields numbered from 1. The QString, QStringView
 * and QByteArrayView lookups all skip number-1 tabs and take the text up to the next tab or the
 * line end. join_fields blanks tabs and line breaks inside each field so that the record stays
 * whole.
 */
#include "core/store/fields.h"

QString field(const QString &line, int number)
{
    if (number < 1)
        return {};
    qsizetype start = 0;
    // For "a\tb\tc" and number 3, two tabs are skipped, so start is 4 and the result is "c".
    // Number 4 runs out of tabs and gives an empty field.
    for (int n = 1; n < number; ++n) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return {};
        start = tab + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char('\t'), start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

QStringList split_fields(const QString &line)
{
    return line.split(QLatin1Char('\t'));
}

QString clean_field(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

QString join_fields(const QStringList &fields)
{
    QString out;
    // This allows one character per field for the tabs, plus the field lengths. clean_field swaps
    // characters one for one, so the lengths hold.
    qsizetype size = fields.size();
    for (const QString &f : fields)
        size += f.size();
    out.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char('\t');
        out += clean_field(fields[i]);
    }
    return out;
}

namespace {

template <typename View, typename Char> View nth_field(View line, int number, Char tab)
{
    qsizetype start = 0;
    for (int n = 1; n < number; ++n) {
        const qsizetype at = line.indexOf(tab, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = line.indexOf(tab, start);
    // sliced needs an explicit length. With no further tab, the field runs to the end of the line.
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}

} // namespace

QStringView field_view(QStringView line, int number)
{
    return nth_field(line, number, u'\t');
}

QByteArrayView field_view(QByteArrayView line, int number)
{
    return nth_field(line, number, '\t');
}
