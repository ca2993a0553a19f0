/*
 * Reads, appends and removes the captured weighings in auto_waga.txt, one line each with the time
 * in field 1 and the mass in field 2. Reading keeps only lines whose time and mass both parse, and
 * reports the first unreadable line plus a count of the rest. Appending runs as a whole data
 * operation with a bounded lock wait. Removal matches lines by time in its own journalled
 * operation and announces the Captures change. consume_captured_weighing builds on removal and
 * refuses a time that matched no line.
 */
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

#include <QSet>

Result captured_weighings(const Station &station, QList<CapturedRow> *rows)
{
    // Cleared first so a failed read leaves the list empty rather than holding rows from an
    // earlier call.
    rows->clear();
    QStringList lines;
    if (const Result read = read_lines_if_any(station.data.auto_waga(), &lines); !read.ok())
        return read;
    StoreError first;
    for (int i = 0; i < lines.size(); ++i) {
        const CapturedRow row{field(lines[i], 1), field(lines[i], 2)};
        QDateTime time;
        double mass = 0;
        if (parse_datetime(row.time, &time) && parse_number(row.mass, &mass)) {
            rows->append(row);
            continue;
        }
        // Only the first bad line is reported, with its 1-based number; each later one only raises
        // further_lines, so three bad lines give one error with further_lines 2.
        if (first.ok())
            first = StoreError::at_line(station.data.auto_waga(), i + 1,
                                        QStringLiteral("nieczytelny wiersz: „%1”").arg(lines[i]));
        else
            ++first.further_lines;
    }
    // Done with the count of good rows even when some lines were unreadable; those show only in
    // result.error.
    Result result = Result::done(int(rows->size()));
    result.error = first;
    return result;
}

Result append_captured_weighings(const Station &station, const QStringList &lines, int wait_ms)
{
    return announced(station, DataKind::Captures,
                     run_data_operation(
                         station.data.dir, QStringLiteral("zapis ważenia automatycznego"),
                         DataChange::Whole,
                         [&] { return append_lines(station.data.auto_waga(), lines); }, wait_ms));
}

CaptureStore captured_weighings_store(const Station &station)
{
    // The lambda holds the station by reference, so the Station must outlive the returned writer.
    return [&station](const QStringList &lines, int wait_ms) {
        return append_captured_weighings(station, lines, wait_ms);
    };
}

Result remove_captured_weighings(const Station &station, const QStringList &times)
{
    DataOperation op(station.data.dir, QStringLiteral("usunięcie ważeń automatycznych"));
    if (!op.ready())
        return Result::failed(op.error());
    // Duplicate times collapse to one key, and each line's check is one set lookup.
    const QSet<QString> keys(times.cbegin(), times.cend());
    const Result removed = replace_lines(
        station.data.auto_waga(),
        text_match([&](const QString &line) { return keys.contains(field(line, 1)); }),
        std::nullopt);
    if (!removed.ok())
        return removed;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    return announced(station, DataKind::Captures, removed);
}

Result consume_captured_weighing(const Station &station, const QString &time)
{
    const Result removed = remove_captured_weighings(station, {time});
    if (!removed.ok())
        return removed;
    if (removed.affected == 0)
        return Result::failed(StoreError::of_file(
            station.data.auto_waga(),
            QString::fromUtf8("Ważenie automatyczne z %1 zostało już użyte").arg(time)));
    return removed;
}
