#include "core/print/owner_data.h"

#include "core/store/text_file.h"

bool load_owner_data(const DataFolder &data, OwnerData *owner, QString *error)
{
    *owner = {};
    QStringList lines;
    switch (read_lines(owner_data_path(data), &lines, error)) {
    case ReadStatus::Missing:
        return true;
    case ReadStatus::Failed:
        return false;
    case ReadStatus::Ok:
        break;
    }
    QString *fields[] = {&owner->company, &owner->address1, &owner->address2, &owner->place,
                         &owner->regon};
    for (int i = 0; i < 5 && i < lines.size(); ++i)
        *fields[i] = lines[i].trimmed();
    return true;
}
