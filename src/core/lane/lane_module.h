#pragma once

#include <QString>

class QObject;
class LaneIoModule;

// The lane module (libwaga_lane.so): the Modbus TCP client of the I/O module
// and the receiver of the cameras' plate events, with the network and bus
// libraries they need. Loaded only by a station whose station file
// configures a lane, at its first use; looked for where the camera module
// is. Null when it cannot be loaded; `why` then says what was tried.
QObject *lane_module(QString *why = nullptr);
LaneIoModule *lane_io_module(QString *why = nullptr);
