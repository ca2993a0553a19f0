#pragma once

#include "core/settings/scale_data.h"

#include <QString>

class MessageTable;

#include <deque>
#include <optional>

// The rules a weight for trade must meet, over the readings of one
// indicator: stable for a time (not a count of frames), the platform seen
// empty since the last vehicle stored, within capacity and above the
// minimum. Times are milliseconds of whatever clock the caller keeps.
class ScaleRules
{
public:
    enum class Refusal
    {
        None,
        Overload,
        Motion,
        NoZero,
        BelowZero,
        BelowMinimum,
        // A position sensor of an unattended lane says the truck overhangs.
        Overhang
    };

    void set_data(const ScaleData &data);
    const ScaleData &data() const { return data_; }
    bool active() const { return data_.active(); }

    // A reading, or none (no connection, a frame that is no weight): a
    // missing reading breaks the run of stable readings.
    void reading(std::optional<double> kg, qint64 ms);
    // Every reading of the last stability time stayed within ±1 e of the
    // latest one. True while the rules are off.
    bool stable() const;
    bool zero_seen() const { return zero_seen_; }
    // Nothing is known of what stands on the platform (an unattended lane
    // at start, where nobody looks): the first vehicle waits for a zero too.
    void forget_zero() { zero_seen_ = false; }
    // The latest reading is beyond capacity.
    bool overload() const;

    // What keeps a weighing from taking `kg` now. `next_vehicle`: the
    // weighing starts another document (not a later weighing of the same
    // visit), so the platform must have been empty since the last vehicle.
    // `need_stable` false: the weight was settled elsewhere (a captured
    // weighing picked from its list).
    Refusal check(double kg, bool next_vehicle, bool need_stable = true) const;
    // A weighing of `kg` was stored: a vehicle stood on the platform.
    void vehicle_stored(double kg);

    // For the journal: which rules held when the weight was taken; empty
    // while the rules are off.
    QString record() const;

private:
    struct Sample
    {
        qint64 ms;
        double kg;
    };
    ScaleData data_;
    std::deque<Sample> samples_; // the last stability time, and the reading before it
    // Nothing stored yet in this run: the first vehicle needs no empty platform.
    bool zero_seen_ = true;
};

// Why a weighing was refused, in the words of the message table; empty for
// Refusal::None.
QString refusal_text(const MessageTable &messages, ScaleRules::Refusal refusal,
                     const ScaleData &data);
