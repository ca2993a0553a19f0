#include "core/masterdata/master_file.h"

#include "core/store/fields.h"
#include "core/store/texts.h"

#include <limits>

QString master_find_line(const QString &path, int field_a, const QString &key_a, int field_b,
                         const QString &key_b, QString *error)
{
    QStringList lines;
    if (read_lines(path, &lines, error) != ReadStatus::Ok)
        return {};
    for (const QString &line : lines) {
        if (field(line, field_a) == key_a && field(line, field_b) == key_b)
            return line;
    }
    return {};
}

qint64 master_next_code(const QString &path, int number, QString *error)
{
    qint64 next = 1;
    QStringList lines;
    if (read_lines(path, &lines, error) != ReadStatus::Ok)
        return next;
    for (const QString &line : lines) {
        const QString code = field(line, number);
        if (code.isEmpty())
            continue;
        bool digits = true;
        for (QChar c : code)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            continue;
        bool ok = false;
        qint64 value = code.toLongLong(&ok);
        if (!ok || value > std::numeric_limits<qint32>::max())
            value = 0; // too long for a 32-bit code
        if (value >= next)
            next = value + 1;
    }
    return next;
}

bool master_append_line(const QString &path, const QString &line, QString *error)
{
    return append_line(path, line, error);
}

bool master_filter_match(const QString &line, const QString &filter)
{
    return filter.isEmpty() || polish_upper(line).contains(filter);
}

MasterLineTest client_test(const client_record &target)
{
    return [target](const QString &line) { return client_line_parse(line) == target; };
}

MasterLineTest material_test(const m_record &target)
{
    return [target](const QString &line) {
        m_record m;
        material_line_parse(line, &m);
        return m == target;
    };
}

MasterLineTest vehicle_test(const QString &target_line)
{
    return [target_line](const QString &line) { return line == target_line; };
}

MasterLineTest stock_test(const QString &material_name)
{
    return [material_name](const QString &line) { return field(line, 1) == material_name; };
}

MasterLineTest tare_test(const QString &registry, const QString &trailer)
{
    return [registry, trailer](const QString &line) {
        return field(line, 1) == registry && field(line, 2) == trailer;
    };
}

MasterStatus master_rewrite_lines(const QString &path, const LineRule &rule, WriteSteps steps,
                                  StoreError *error)
{
    QString detail;
    switch (rewrite_file(path, rule, &detail)) {
    case RewriteStatus::Ok:
        return MasterStatus::Ok;
    case RewriteStatus::Missing:
        return MasterStatus::Missing;
    case RewriteStatus::ReadFailed:
        set_store_error(error, StoreError::of_file(path, detail, detail));
        break;
    case RewriteStatus::ScratchFailed:
        set_store_error(error, StoreError::of_file(path, write_error_text(steps.scratch), detail));
        break;
    case RewriteStatus::CommitFailed:
        set_store_error(error, StoreError::of_file(path, write_error_text(steps.commit), detail));
        break;
    case RewriteStatus::Stopped: // the rule said why, where it gave up
        break;
    }
    return MasterStatus::Failed;
}

MasterStatus master_rewrite(const QString &path, const MasterLineTest &test,
                            const std::optional<QString> &replacement, StoreError *error,
                            int *affected)
{
    int count = 0;
    const MasterStatus status = master_rewrite_lines(
        path,
        [&](const QString &line, int) {
            if (!test(line))
                return LineAction::copy();
            ++count;
            return replacement ? LineAction::replace(*replacement) : LineAction::drop();
        },
        WriteSteps{}, error);
    if (affected)
        *affected = status == MasterStatus::Ok ? count : 0;
    return status;
}
