#pragma once

#include "core/bdo/bdo_outbox.h"
#include "core/bdo/card_matching.h"

struct w_record;
struct Settings;

// The confirmation of `card` with the weighing's net mass (in kilograms,
// whatever unit the station weighs in), document and time.
PendingConfirmation confirmation_for(const w_record &record, const Settings &settings,
                                     const BdoCard &card);
// The same of a weighing known by its document, time and net mass in the
// station's unit.
PendingConfirmation confirmation_for(const QString &document, const QDateTime &weighed, double net,
                                     const Settings &settings, const BdoCard &card);
