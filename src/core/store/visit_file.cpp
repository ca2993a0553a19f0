#include "core/store/visit_file.h"

#include <algorithm>

#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

namespace {

QString clean(QString text)
{
    // A TAB or line end in a field would split the line.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString visit_line(const Visit &v)
{
    return QStringList{datetime_text(v.start),
                       datetime_text(v.end),
                       clean(v.station),
                       clean(v.seen.join(QLatin1Char(','))),
                       QString::number(qRound64(v.max_kg)),
                       clean(v.plates.join(QLatin1Char(','))),
                       clean(v.document)}
        .join(QLatin1Char('\t'));
}

Result read_visits(const QString &path, const QDate &from, const QDate &to, QList<Visit> *visits)
{
    QStringList lines;
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        Visit v;
        bool mass_ok = false;
        if (f.size() == 7) {
            v.max_kg = f[4].toDouble(&mass_ok);
        }
        if (f.size() != 7 || !parse_datetime(f[0], &v.start) || !parse_datetime(f[1], &v.end) ||
            !mass_ok)
            return Result::failed(StoreError::at_line(
                path, i + 1, QString::fromUtf8("nieczytelny przejazd: %1").arg(lines[i])));
        if (v.start.date() < from || v.start.date() > to)
            continue;
        v.station = f[2];
        v.seen = f[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
        v.plates = f[5].split(QLatin1Char(','), Qt::SkipEmptyParts);
        v.document = f[6];
        // A visit that led to a weighing is written with the weighing, so
        // that neither goes without the other, and again when it closes:
        // the later line of a station's visit is the whole of it.
        const auto same = std::find_if(visits->begin(), visits->end(), [&](const Visit &seen) {
            return seen.start == v.start && seen.station == v.station;
        });
        if (same != visits->end())
            *same = v;
        else
            visits->append(v);
    }
    return Result::done(visits->size());
}
