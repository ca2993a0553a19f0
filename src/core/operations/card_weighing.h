#pragma once

#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <functional>

// The single weighing that the weighbridge terminal's key makes without the
// operator: the mass on the scale, now, a new document number and nothing
// else. No dialog, no printout, no stock change.
struct CardWeighing
{
    Result result;
    w_record record; // as stored, when the result is Done
};

// One operation under the data-folder lock: the counter is read (with its
// reset rule), the record appended to this month's file and the counter
// moved on, all or nothing, so two stations never give one number twice.
// `scale_rules`: which trade rules held for the weight, for the journal.
// `registration`: the plate an unattended lane read, when there was one.
// `within_store`: as StoreHooks::within_store, inside the same operation.
CardWeighing store_card_weighing(Station &station, double mass, const QString &scale_rules = {},
                                 const QString &registration = {},
                                 const std::function<Result(const w_record &)> &within_store = {});
