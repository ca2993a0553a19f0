/*
 * Reads, writes and removes a weighing's axle line in plac_osie.txt. Reading takes the first line
 * whose first two fields are the key and parses the limit and loads from it. Writing sends the
 * line through replace_lines with key_match and appends it when nothing was replaced. Removal uses
 * the same match with no replacement line.
 */
#include "core/store/axle_file.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

namespace {

// Fields 1 and 2 of a line; other lines, even unreadable ones, are kept.
LineMatch key_match(const QString &weight_doc, const QString &registry)
{
    // Only the two key fields are compared, so a line whose later fields do not parse is still
    // found and can be replaced or removed.
    return text_match([weight_doc, registry](const QString &line) {
        return field(line, 1) == weight_doc && field(line, 2) == registry;
    });
}

bool parse_axle_fields(const QStringList &fields, AxleLoads *axles, QString *reason)
{
    // Everything after the key and the limit is a load: a line with key, limit and three loads has
    // 6 fields, giving loads = 3.
    const qsizetype loads = fields.size() - 3;
    if (loads < 1 || loads > AxleLoads::kMaxAxles) {
        *reason = QStringLiteral("od 1 do %1 osi oczekiwano").arg(AxleLoads::kMaxAxles);
        return false;
    }
    // The limit is stored before the loads are checked, and the loads are appended to what `axles`
    // holds, so the caller clears `axles` around this call.
    if (!parse_int(fields[2], &axles->limit)) {
        *reason = QStringLiteral("limit nie jest liczbą całkowitą");
        return false;
    }
    for (qsizetype i = 3; i < fields.size(); ++i) {
        double load = 0;
        if (!parse_number(fields[i], &load)) {
            *reason = QStringLiteral("masa osi %1 nie jest liczbą").arg(i - 2);
            return false;
        }
        axles->loads.append(load);
    }
    return true;
}

} // namespace

QString axle_file_path(const DataFolder &data)
{
    return data.file(QStringLiteral("plac_osie.txt"));
}

QString axle_line(const QString &weight_doc, const QString &registry, const AxleLoads &axles,
                  int decimals)
{
    QStringList fields{weight_doc, registry, QString::number(axles.limit)};
    // mid caps the written loads at kMaxAxles, the most parse_axle_fields accepts.
    for (const double load : axles.loads.mid(0, AxleLoads::kMaxAxles))
        fields << mass_text(load, decimals);
    return join_fields(fields);
}

Result read_open_axles(const QString &path, const QString &weight_doc, const QString &registry,
                       AxleLoads *axles)
{
    *axles = AxleLoads();
    QStringList lines;
    if (const Result read = read_lines_if_any(path, &lines); !read.ok())
        return read;
    // Only the first line of the key counts; Done(1) tells the caller the key was found, Done()
    // that it was not.
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = split_fields(lines[i]);
        if (fields.size() < 2 || fields[0] != weight_doc || fields[1] != registry)
            continue;
        QString reason;
        if (!parse_axle_fields(fields, axles, &reason)) {
            *axles = AxleLoads();
            // i + 1 turns the list index into the file's line number, counted from 1.
            return Result::failed(StoreError::at_line(
                path, i + 1, QStringLiteral("nieczytelny wiersz osi, %1").arg(reason)));
        }
        return Result::done(1);
    }
    return Result::done();
}

Result write_open_axles(const QString &path, const QString &weight_doc, const QString &registry,
                        const AxleLoads &axles, int decimals)
{
    const QString line = axle_line(weight_doc, registry, axles, decimals);
    const Result replaced = replace_lines(path, key_match(weight_doc, registry), line);
    if (replaced.failed())
        return replaced;
    // When nothing was replaced, because the key had no line or the status was neither ok nor
    // failed, the line is appended instead.
    if (replaced.ok() && replaced.affected > 0)
        return replaced;
    return append_line(path, line);
}

Result remove_open_axles(const QString &path, const QString &weight_doc, const QString &registry)
{
    const Result removed = replace_lines(path, key_match(weight_doc, registry), std::nullopt);
    // A missing file leaves nothing to remove, so Missing becomes Done; every other status passes
    // through.
    return removed.status == Result::Missing ? Result::done() : removed;
}
