#include "core/masterdata/vehicle_lookup.h"

#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/weighing/vehicle_lists.h"

VehicleLookup vehicle_lookup(const QString &path, const QString &registry, const QString &driver)
{
    VehicleLookup v;
    QStringList lines;
    // An empty registry would be the prefix of every line and hand the first
    // vehicle's client to a document without a vehicle.
    if (!registry.isEmpty()) {
        if (const Result read = read_lines(path, &lines); read.failed()) {
            v.read = read;
            return v;
        }
    }
    // A vehicle can have thousands of lines: each gives its driver, and only
    // the last one with a client gives the client.
    QList<QStringView> drivers;
    const QString *client_line = nullptr;
    for (const QString &line : lines) {
        if (!line.startsWith(registry))
            continue;
        if (const QStringView d = field_view(line, 2); !d.isEmpty())
            drivers.append(d);
        if (!field_view(line, 3).isEmpty())
            client_line = &line;
    }
    if (client_line) {
        const QStringList f = split_fields(*client_line);
        auto at = [&](int number) { return number <= f.size() ? f[number - 1] : QString(); };
        v.client_name = at(3);
        v.client_address = at(4);
        v.client_code = at(5);
        v.client_nip = at(6);
        v.client_shortname = at(7);
        v.client_regon = at(8);
        v.found = true;
    }
    v.drivers = latest_last(drivers);
    if (!driver.isEmpty() && !v.drivers.contains(driver))
        v.drivers.append(driver);
    return v;
}
