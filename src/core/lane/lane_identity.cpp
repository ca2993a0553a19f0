/*
 * Checks a card, PIN or plate read at the lane against the vehicle rows and returns either a
 * refusal text or the first matching row's registration with its tare. Plates compare through
 * registration_key on both sides, while cards and PINs compare as trimmed text against the card
 * field.
 */
#include "core/lane/lane_identity.h"

#include "core/operations/queries.h"
#include "core/store/fields.h"
#include "core/store/texts.h"

QString registration_key(const QString &registration)
{
    QString key = polish_upper(registration);
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    return key;
}

LaneIdCheck check_lane_identity(const Station &station, LaneId kind, const QString &who)
{
    // An empty or all-blank read is refused before the file is read.
    const QString wanted = kind == LaneId::Plate ? registration_key(who) : who.trimmed();
    if (wanted.isEmpty())
        return {QString::fromUtf8("pusty odczyt"), {}};
    QList<VehicleRow> rows;
    const Result read = vehicle_rows(station, {}, &rows);
    if (read.status == Result::Missing)
        return {QString::fromUtf8("brak bazy pojazdów"), {}};
    if (!read.ok())
        return {QString::fromUtf8("baza pojazdów nieczytelna: ") +
                    station.messages.text(read.error),
                {}};
    for (const VehicleRow &row : std::as_const(rows)) {
        const QString registration = row.cell(VehicleColumn::Registry);
        const bool match = kind == LaneId::Plate
                               ? registration_key(registration) == wanted
                               : row.cell(VehicleColumn::Card).trimmed() == wanted;
        if (match) {
            // Kept in the display's unit, as the vehicles window shows it.
            double tare = 0;
            // A tare that does not parse, or is negative, counts as zero.
            if (!parse_number(row.tare, &tare) || tare < 0)
                tare = 0;
            // Scaled as the live weight is: a tare of 12.5 with Masa_w_Mg set gives 12500.
            return {{}, registration, station.settings.Masa_w_Mg ? tare * 1000 : tare};
        }
    }
    switch (kind) {
    case LaneId::Card:
        return {QString::fromUtf8("karta nieprzypisana do pojazdu"), {}};
    case LaneId::Pin:
        return {QString::fromUtf8("PIN nieprzypisany do pojazdu"), {}};
    case LaneId::Plate:
        return {QString::fromUtf8("pojazd spoza bazy pojazdów"), {}};
    }
    return {};
}
