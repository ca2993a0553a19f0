/*
 * The library loads once, at the first call; every later call reuses its instance and reason.
 */
#include "core/lane/lane_module.h"

#include "core/lane/lane_link.h"
#include "core/store/program_module.h"

QObject *lane_module(QString *why)
{
    static const ProgramModule loaded =
        load_program_module("libwaga_lane.so", QString::fromUtf8("stanowiska bezobsługowego"));
    if (why)
        *why = loaded.why;
    return loaded.instance;
}

LaneIoModule *lane_io_module(QString *why)
{
    // Null also when the object lacks this interface.
    return qobject_cast<LaneIoModule *>(lane_module(why));
}
