#include "core/masterdata/vehicle_tare.h"

#include "core/masterdata/master_file.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

namespace {

QStringList pair_lines(const QString &path, const QString &registry, const QString &trailer)
{
    QStringList lines;
    read_lines(path, &lines);
    const MasterLineTest of_pair = tare_test(registry, trailer);
    QStringList out;
    for (const QString &line : lines) {
        if (of_pair(line))
            out.append(line);
    }
    return out;
}

} // namespace

double vehicle_tare_get(const QString &path, const QString &registry, const QString &trailer)
{
    for (const QString &line : pair_lines(path, registry, trailer)) {
        double tare = 0;
        if (parse_number(field(line, 3), &tare))
            return tare;
    }
    return 0;
}

QString vehicle_tare_time_get(const QString &path, const QString &registry, const QString &trailer)
{
    const QStringList lines = pair_lines(path, registry, trailer);
    return lines.isEmpty() ? QString() : field(lines.first(), 4);
}

bool vehicle_tare_set(const QString &path, const QString &registry, const QString &trailer,
                      double mass, int decimals, const QDateTime &now, StoreError *error)
{
    const QString line =
        join_fields({registry, trailer, mass_text(mass, decimals), datetime_text(now)});
    int replaced = 0;
    const MasterStatus status =
        master_rewrite(path, tare_test(registry, trailer), line, error, &replaced);
    if (status == MasterStatus::Failed)
        return false;
    if (status == MasterStatus::Ok && replaced > 0)
        return true;
    QString detail;
    if (!append_line(path, line, &detail)) {
        set_store_error(error, StoreError::of_file(path, write_error_text(3), detail));
        return false;
    }
    return true;
}
