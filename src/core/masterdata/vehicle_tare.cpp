/*
 * Looks up and stores the tares of vehicle-and-trailer pairs. pair_lines reads the file and keeps
 * the lines whose fields 1 and 2 equal the registration and the trailer exactly. The getters take
 * from those lines the first numeric tare or the first time text. vehicle_tare_set first replaces
 * the pair's lines and appends a new line only when none was replaced.
 */
#include "core/masterdata/vehicle_tare.h"

#include "core/masterdata/master_file.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

namespace {

// read is optional. When it is not given, a read failure simply yields no lines.
QStringList pair_lines(const QString &path, const QString &registry, const QString &trailer,
                       Result *read = nullptr)
{
    QStringList lines;
    const Result r = read_lines(path, &lines);
    if (read)
        *read = r;
    QStringList out;
    for (const QString &line : lines) {
        if (field(line, 1) == registry && field(line, 2) == trailer)
            out.append(line);
    }
    return out;
}

} // namespace

double vehicle_tare_get(const QString &path, const QString &registry, const QString &trailer)
{
    // Lines whose field 3 is empty or not a number are skipped, so a record-only line does not
    // hide a later tare.
    for (const QString &line : pair_lines(path, registry, trailer)) {
        double tare = 0;
        if (parse_number(field(line, 3), &tare))
            return tare;
    }
    return 0;
}

Result vehicle_tare_read(const QString &path, const QString &registry, const QString &trailer,
                         double *tare)
{
    *tare = 0;
    Result read;
    const QStringList lines = pair_lines(path, registry, trailer, &read);
    // A missing file is treated like one without the pair, so it gives a tare of 0.
    if (read.status != Result::Missing && !read.ok())
        return read;
    for (const QString &line : lines) {
        if (parse_number(field(line, 3), tare))
            return Result::done();
    }
    *tare = 0;
    return Result::done();
}

QString vehicle_tare_time_get(const QString &path, const QString &registry, const QString &trailer)
{
    const QStringList lines = pair_lines(path, registry, trailer);
    return lines.isEmpty() ? QString() : field(lines.first(), 4);
}

Result vehicle_tare_set(const QString &path, const QString &registry, const QString &trailer,
                        double mass, int decimals, const QDateTime &now)
{
    const QString line =
        join_fields({registry, trailer, mass_text(mass, decimals), datetime_text(now)});
    const Result replaced = replace_lines(path, tare_match(registry, trailer), line);
    // No error and nothing replaced, for example a missing file or no line of the pair, falls
    // through to appending the new line.
    if (replaced.failed() || (replaced.ok() && replaced.affected > 0))
        return replaced;
    Result appended = append_line(path, line);
    // The append's error is relabelled as step 3, keeping its detail.
    if (appended.failed())
        appended.error = write_error(path, appended.error.detail, 3);
    return appended;
}
