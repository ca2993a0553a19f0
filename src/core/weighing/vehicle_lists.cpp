/*
 * Builds the drop-down lists of registrations, trailers and drivers from the vehicle files that
 * read_lines loads anew on each call. Each list filters lines by one field and a prefix. It
 * upper-cases entries with polish_upper and passes the result through unique_sorted, so each entry
 * appears once, in sorted order. client_vehicles keeps views into the read lines and gathers
 * registrations in a set before giving each its blank. It then hands the drivers, in file order,
 * to latest_last.
 */
#include "core/weighing/vehicle_lists.h"

#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <QSet>

#include <algorithm>

namespace {

// Used only by known_registrations and known_trailers; client_vehicles keeps any registration of 3
// or more characters.
constexpr int kShortestOffered = 7;

// Takes the list by value and removes duplicates before sorting with sort_list_texts.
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
        // Upper-casing comes before the prefix test, so a prefix with lower-case letters matches
        // nothing; an empty prefix matches every line.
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
    // Without a vehicle there are no trailers to offer, so the list is empty.
    if (registry.isEmpty())
        return out;
    for (const QString &line : lines) {
        // The vehicle in field 1 is compared exactly as stored, while the trailer in field 2 is
        // upper-cased before it is tested.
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
    // "WGM123456" has a letter third and gives "WGM 12345": mid keeps at most five characters.
    // "WA12345" has a digit third and gives "WA 12345".
    const int split = registry[2].isLetter() ? 3 : 2;
    return registry.left(split) + QLatin1Char(' ') + registry.mid(split, 5);
}

ClientVehicles client_vehicles(const DataFolder &data, const QString &client_code)
{
    ClientVehicles out;
    QStringList lines;
    read_lines(data.pojazdy(), &lines);
    QList<QStringView> drivers;
    QSet<QStringView> registrations; // a vehicle has a line for each of its drivers
    for (const QString &line : lines) {
        const QStringView fields = line;
        // Field 5 holds the client code; only that client's lines count, registrations under 3
        // characters are dropped and empty driver fields are skipped.
        if (field_view(fields, 5) != client_code)
            continue;
        const QStringView reg = field_view(fields, 1);
        if (reg.size() >= 3)
            registrations.insert(reg);
        if (const QStringView driver = field_view(fields, 2); !driver.isEmpty())
            drivers << driver;
    }
    // Set order is arbitrary, so the list is sorted afterwards; unique_sorted also merges
    // "WA12345" and a stored "WA 12345", which become equal here.
    for (const QStringView reg : registrations)
        out.registrations << registration_with_blank(reg.toString());
    out.registrations = unique_sorted(out.registrations);
    out.drivers = latest_last(drivers);
    return out;
}

QStringList latest_last(const QList<QStringView> &seen)
{
    // From the end, each name is taken where it is met first.
    QSet<QStringView> taken;
    taken.reserve(seen.size());
    QStringList out;
    // Walking from the end, a name is appended only when inserting it grows the set. For A,B,A,C
    // this gives C,A,B, and the reversal gives B,A,C.
    for (qsizetype i = seen.size() - 1; i >= 0; --i) {
        const qsizetype before = taken.size();
        taken.insert(seen[i]);
        if (taken.size() != before)
            out << seen[i].toString();
    }
    std::reverse(out.begin(), out.end());
    return out;
}
