#pragma once

#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <QString>

#include <functional>

// How an unattended lane weighs a vehicle the site knows (the installer's
// choice in the station file).
enum class LaneWeighingKind
{
    // One pass: the gross on the platform against the vehicle's stored tare.
    Tare,
    // Two passes: the first visit is an initial weighing left open on the
    // yard, the next one the final weighing of that open weighing.
    TwoPasses,
};

struct LaneWeighing
{
    QString refused; // why nothing was stored, in the operator's words
    w_record record; // as stored
    bool first_pass = false;
};

// Stores the lane's weighing of the vehicle registered as `registration`
// in the vehicles list, at `mass` (the display's unit), as the operator
// would store it with the document dialog: the registration, driver and
// client as the list has them, and the net against the tare (stored, or
// the other pass). A vehicle without a stored tare is refused in Tare mode:
// its gross is no net. `within_store` and `within_every_store` as the
// StoreHooks of those names.
LaneWeighing
store_lane_weighing(Station &station, LaneWeighingKind kind, const QString &registration,
                    double mass, const QString &scale_rules,
                    const std::function<Result(const w_record &)> &within_store,
                    const std::function<Result(const w_record &)> &within_every_store = {});
