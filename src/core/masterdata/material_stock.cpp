#include "core/masterdata/material_stock.h"

#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

Result material_stock_add(const QString &path, const QString &name, double amount, int decimals)
{
    return rewrite_file(
        path,
        [&](const QString &line, int number) {
            if (field(line, 1) != name)
                return LineAction::copy();
            QStringList fields = split_fields(line);
            double stock = 0;
            if (fields.size() < 3 || !parse_number(fields[2], &stock)) {
                // Writing a made-up stock would hide the damage for good,
                // and changing only the other lines of the name would make
                // every retry change them again: nothing is changed.
                return LineAction::stop(StoreError::at_line(
                    path, number,
                    QStringLiteral("stan magazynu materiału „%1” nie jest liczbą: „%2”; "
                                   "stan nie został zmieniony")
                        .arg(name, field(line, 3))));
            }
            fields[2] = mass_text(stock + amount, decimals);
            return LineAction::replace(join_fields(fields));
        },
        WriteSteps{3, 4});
}
