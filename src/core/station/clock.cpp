/*
 * Hands out the two process-wide clocks as function-local statics, built on first use and shared
 * by every caller.
 */
#include "core/station/clock.h"

#include "core/store/texts.h"

#include <chrono>

QDateTime SystemClock::now() const
{
    return wall_clock(QDateTime::currentDateTime());
}

const Clock &system_clock()
{
    static const SystemClock clock;
    return clock;
}

qint64 SteadyClock::ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const MonotonicClock &monotonic_clock()
{
    static const SteadyClock clock;
    return clock;
}
