#pragma once

#include "core/bdo/bdo_outbox.h"
#include "core/bdo/card_matching.h"

struct w_record;
struct Settings;

// Whether the material's code is a waste code of the catalogue: six digits,
// spaced or not ("17 01 01", "170101"), a hazardous one marked with "*".
bool is_waste_code(const QString &material_code);

// Whether a stored weighing is a receipt of waste the site confirms: a
// finished unloading or a single weighing of a material with a waste code.
bool is_waste_receipt(const w_record &record);

// What the card of a weighing is looked for by.
CardQuery card_query_for(const w_record &record);

// The confirmation of `card` with the weighing's net mass (in kilograms,
// whatever unit the station weighs in), document and time.
PendingConfirmation confirmation_for(const w_record &record, const Settings &settings,
                                     const BdoCard &card);
// The same of a weighing known by its document, time and net mass in the
// station's unit.
PendingConfirmation confirmation_for(const QString &document, const QDateTime &weighed, double net,
                                     const Settings &settings, const BdoCard &card);
