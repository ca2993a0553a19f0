#include "core/masterdata/master_changes.h"

#include <QFileInfo>

FoundLine master_find(const QString &path, int field_a, const QString &key_a, int field_b,
                      const QString &key_b)
{
    if (!QFileInfo::exists(path))
        return {ChangeStatus::FileMissing, {}, {}};
    QString error;
    const QString line = master_find_line(path, field_a, key_a, field_b, key_b, &error);
    if (!line.isEmpty())
        return {ChangeStatus::Done, line, {}};
    // A line that is all empty fields would read as "not found": it cannot
    // be what a list row showed with a code and a name, so nothing is lost.
    return {error.isEmpty() ? ChangeStatus::RecordGone : ChangeStatus::Failed, {}, error};
}

MasterChange master_change(const QString &path, const MasterLineTest &test,
                           const std::optional<QString> &replacement)
{
    MasterChange c;
    switch (master_rewrite(path, test, replacement, &c.error, &c.affected)) {
    case MasterStatus::Ok:
        c.status = c.affected > 0 ? ChangeStatus::Done : ChangeStatus::RecordGone;
        break;
    case MasterStatus::Missing:
        c.status = ChangeStatus::FileMissing;
        break;
    case MasterStatus::Failed:
        c.status = ChangeStatus::Failed;
        break;
    }
    return c;
}
