/*
 * Reads the owner file into OwnerData, its first five lines trimmed into company, both address
 * lines, place and REGON in that order.
 */
#include "core/print/owner_data.h"

#include "core/store/text_file.h"

Result load_owner_data(const DataFolder &data, OwnerData *owner)
{
    *owner = {};
    QStringList lines;
    const Result read = read_lines(owner_data_path(data), &lines);
    // The owner was cleared above, so a missing file leaves every field empty.
    if (read.status == Result::Missing)
        return Result::done();
    if (!read.ok())
        return read;
    QString *fields[] = {&owner->company, &owner->address1, &owner->address2, &owner->place,
                         &owner->regon};
    // Extra lines are ignored; fewer lines leave the later fields empty.
    for (int i = 0; i < 5 && i < lines.size(); ++i)
        *fields[i] = lines[i].trimmed();
    return Result::done();
}
