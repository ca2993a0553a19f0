#pragma once

#include "core/lane/lane_link.h"

// The cameras' door into the station: a small HTTP/1.1 receiver of POSTed
// plate events that hears only the cameras named, asks for the token where
// one is set, and bounds what it reads before it reads it.
std::unique_ptr<PlateReceiver> listen_for_plates(const PlateListenSettings &settings,
                                                 QObject *context,
                                                 LaneIoModule::PlateHandler handle, QString *why);
