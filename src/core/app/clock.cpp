/*
 * Reads the current local date and time and passes it through wall_clock.
 */
#include "core/app/clock.h"

#include "core/store/texts.h"

QDateTime SystemClock::now() const
{
    return wall_clock(QDateTime::currentDateTime());
}
