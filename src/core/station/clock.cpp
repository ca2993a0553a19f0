#include "core/station/clock.h"

#include "core/store/texts.h"

QDateTime SystemClock::now() const
{
    return wall_clock(QDateTime::currentDateTime());
}

const Clock &system_clock()
{
    static const SystemClock clock;
    return clock;
}
