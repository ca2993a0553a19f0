/*
 * Holds what the master files share: the proposal of the next numeric code, line filtering, and
 * the LineMatch predicates that pick the lines to replace or delete. The client and material
 * matches parse each line and compare whole records. Vehicles compare raw lines, and stock and
 * tares compare key fields only.
 */
#include "core/masterdata/master_file.h"

#include "core/store/fields.h"
#include "core/store/text_filter.h"
#include "core/store/texts.h"

#include <limits>

qint64 master_next_code(const QString &path, int number, Result *read)
{
    qint64 next = 1;
    QStringList lines;
    const Result r = read_lines(path, &lines);
    if (read)
        *read = r;
    if (!r.ok())
        return next;
    for (const QString &line : lines) {
        const QString code = field(line, number);
        if (code.isEmpty())
            continue;
        // A code with any non-digit, a sign included, is skipped and cannot raise the proposal.
        bool digits = true;
        for (QChar c : code)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            continue;
        bool ok = false;
        qint64 value = code.toLongLong(&ok);
        // Example: codes 7, 12 and 99999999999 give 13, since the last is counted as 0. A code of
        // 2147483647 gives 2147483648, which needs the 64-bit result.
        if (!ok || value > std::numeric_limits<qint32>::max())
            value = 0; // too long for a 32-bit code
        if (value >= next)
            next = value + 1;
    }
    return next;
}

bool master_filter_match(const QString &line, const QString &filter)
{
    return text_filter_match(line, filter);
}

LineMatch client_match(const client_record &target)
{
    // target is captured by value, so the match does not depend on the caller's record staying
    // alive.
    return text_match([target](const QString &line) { return client_line_parse(line) == target; });
}

LineMatch material_match(const m_record &target)
{
    return text_match([target](const QString &line) {
        m_record m;
        // Whether the parse succeeded is not checked: the comparison uses whatever m holds
        // afterwards.
        material_line_parse(line, &m);
        return m == target;
    });
}

LineMatch vehicle_match(const QString &target_line)
{
    return text_match([target_line](const QString &line) { return line == target_line; });
}

LineMatch stock_match(const QString &material_name)
{
    return text_match(
        [material_name](const QString &line) { return field(line, 1) == material_name; });
}

LineMatch tare_match(const QString &registry, const QString &trailer)
{
    return text_match([registry, trailer](const QString &line) {
        return field(line, 1) == registry && field(line, 2) == trailer;
    });
}
