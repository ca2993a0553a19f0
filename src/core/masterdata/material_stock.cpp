#include "core/masterdata/material_stock.h"

#include "core/store/fields.h"
#include "core/store/texts.h"

MasterStatus material_stock_add(const QString &path, const QString &name, double amount,
                                int decimals, StoreError *error)
{
    const MasterLineTest named = stock_test(name);
    StoreError unreadable;
    const MasterStatus status = master_rewrite_lines(
        path,
        [&](const QString &line, int number) {
            if (!named(line))
                return LineAction::copy();
            QStringList fields = split_fields(line);
            double stock = 0;
            if (fields.size() < 3 || !parse_number(fields[2], &stock)) {
                // Writing a made-up stock would hide the damage for good,
                // and changing only the other lines of the name would make
                // every retry change them again: nothing is changed.
                unreadable = StoreError::at_line(
                    path, number,
                    QStringLiteral("stan magazynu materiału „%1” nie jest liczbą: „%2”; "
                                   "stan nie został zmieniony")
                        .arg(name, field(line, 3)));
                return LineAction::stop();
            }
            fields[2] = mass_text(stock + amount, decimals);
            return LineAction::replace(join_fields(fields));
        },
        WriteSteps{3, 4}, error);
    if (!unreadable.ok())
        set_store_error(error, unreadable);
    return status;
}
