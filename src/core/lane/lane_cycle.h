#pragma once

#include <QString>

// The cycle of an unattended lane, as states and the events that move it on.
// Kept apart from any I/O so every transition is a plain function call.
enum class LaneState
{
    Closed,      // both red: waiting for an empty platform back at zero
    Ready,       // entry green, entry barrier open
    Identifying, // a truck is on: red, waiting for a card, a PIN or a plate
    Weighing,    // identified: waiting for a steady weight, wholly on
    Leaving,     // weighed: exit barrier open, exit green
    Fault,       // both red, the operator told; only the operator ends it
    Manual,      // the operator took over by hand: both red, nothing automatic
};

enum class LaneEvent
{
    PlatformEmpty,   // a fresh steady zero, no loop, no sensor cut
    ReadingLost,     // no fresh reading of the scale (silent, stale, a fault)
    VehicleOn,       // weight or the entry loop
    Identified,      // the card, PIN or plate was accepted
    IdentityRefused, // it was not
    WeighingTaken,   // stored
    ModuleLost,      // the I/O module does not answer
    SensorStuck,     // a position sensor cut while nothing stands there
    Unguarded,       // no position sensors or data plate, and not allowed without
    OutOfRange,      // a weight the identified vehicle cannot have, or a second vehicle
    WeighingTimeout, // not steady and wholly on within the time limit
    WeighingFailed,  // the weighing could not be stored
    TakeOver,        // the operator takes the lane by hand
    Release,         // the operator hands it back to the cycle
};

// What the lights and barriers show. A light that is not green is red.
struct LaneOutputs
{
    bool entry_green = false;
    bool exit_green = false;
    bool entry_open = false;
    bool exit_open = false;
    bool operator==(const LaneOutputs &) const = default;
};

LaneState lane_next(LaneState state, LaneEvent event);
LaneOutputs lane_outputs(LaneState state);
QString lane_state_text(LaneState state);
