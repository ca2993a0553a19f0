#include "core/weighing/vehicle_lists.h"

#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QHash>

namespace {

constexpr int kShortestOffered = 7;

QStringList unique_sorted(QStringList list)
{
    list.removeDuplicates();
    sort_list_texts(&list);
    return list;
}

} // namespace

QStringList known_registrations(const DataFolder &data, const QString &prefix)
{
    QStringList lines;
    read_lines(data.pojazdy(), &lines);
    QStringList out;
    for (const QString &line : lines) {
        const QString reg = polish_upper(field(line, 1));
        if (reg.size() >= kShortestOffered && reg.startsWith(prefix))
            out << reg;
    }
    return unique_sorted(out);
}

QStringList known_trailers(const DataFolder &data, const QString &registry, const QString &prefix)
{
    QStringList lines;
    read_lines(data.pojazdy_tara(), &lines);
    QStringList out;
    if (registry.isEmpty())
        return out;
    for (const QString &line : lines) {
        if (field(line, 1) != registry)
            continue;
        const QString trailer = polish_upper(field(line, 2));
        if (trailer.size() >= kShortestOffered && trailer.startsWith(prefix))
            out << trailer;
    }
    return unique_sorted(out);
}

QString registration_with_blank(const QString &registry)
{
    // A registration that already has its blank is offered as stored: a
    // second blank would push its last character out.
    if (registry.size() < 3 || registry.contains(QLatin1Char(' ')))
        return registry;
    const int split = registry[2].isLetter() ? 3 : 2;
    return registry.left(split) + QLatin1Char(' ') + registry.mid(split, 5);
}

ClientVehicles client_vehicles(const DataFolder &data, const QString &client_code)
{
    ClientVehicles out;
    QStringList lines;
    read_lines(data.pojazdy(), &lines);
    for (const QString &line : lines) {
        if (field(line, 5) != client_code)
            continue;
        const QString reg = field(line, 1);
        if (reg.size() >= 3)
            out.registrations << registration_with_blank(reg);
        const QString driver = field(line, 2);
        if (!driver.isEmpty())
            out.drivers << driver;
    }
    out.registrations = unique_sorted(out.registrations);
    out.drivers = latest_last(out.drivers);
    return out;
}

QStringList latest_last(const QStringList &seen)
{
    QHash<QString, qsizetype> last;
    last.reserve(seen.size());
    for (qsizetype i = 0; i < seen.size(); ++i)
        last.insert(seen[i], i);
    QStringList out;
    out.reserve(last.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (last.value(seen[i]) == i)
            out << seen[i];
    }
    return out;
}
