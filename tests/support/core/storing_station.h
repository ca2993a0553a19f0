#pragma once

#include "core/operations/store_weighing.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "support/core/scratch_station.h"

#include <memory>

// The station the storing tests start from: a data folder of its own,
// masses in kilograms, "now" fixed at 2026-12-12 10:00:00, and printouts the
// operator always accepts, so storing goes on to the files. A test class
// keeps one and calls reset() in init(): each case then starts from an empty
// folder and a station as new, while `station` stays the same object, so a
// reference to it taken once stays good.
class StoringStation
{
public:
    StoringStation() { reset(); }

    void reset()
    {
        dir_ = std::make_unique<ScratchStation>();
        station = Station{};
        station.data = DataFolder::in_working_directory(dir_->working_directory());
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
    }

    QString working_directory() const { return dir_->working_directory(); }

    StoreResult store(const WeighingForm &form, StoreProgress &progress)
    {
        return store_weighing(station, form, accepted, progress);
    }
    StoreResult store(const WeighingForm &form)
    {
        StoreProgress progress;
        return store(form, progress);
    }

    // The open weighing of "PKA 12345", document "dw-1/2026", first weighed
    // at 08:00:00 with `first`, as the initial weighing left it.
    void put_open(double first) const
    {
        append_line(station.data.plac(),
                    "PKA 12345\tdw-1/2026\t\t\t\t\t\t2026-12-12, 08:00:00\t\t" +
                        mass_text(first, 0) + "\t0\t" + mass_text(first, 0));
    }

    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 0)};
    Station station;
    StoreHooks accepted = accepted_printouts();

private:
    static StoreHooks accepted_printouts()
    {
        StoreHooks hooks;
        hooks.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
            return true;
        };
        hooks.print_ticket = [](const w_record &) { return true; };
        return hooks;
    }

    std::unique_ptr<ScratchStation> dir_;
};
