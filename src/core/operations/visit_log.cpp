/*
 * Appends one lane visit as a line to the visits file inside a one-file data operation, and reads
 * back the visits between two dates without opening any operation.
 */
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/text_file.h"
#include "core/store/visit_file.h"

Result append_visit(const Station &station, const Visit &visit)
{
    return run_data_operation(
        station.data.dir, QStringLiteral("zapis przejazdu"), DataChange::OneFile,
        [&] { return append_line(station.data.przejazdy(), visit_line(visit)); });
}

Result lane_visits(const Station &station, const QDate &from, const QDate &to, QList<Visit> *visits)
{
    return read_visits(station.data.przejazdy(), from, to, visits);
}
