#pragma once

#include "core/lane/lane_controller.h"

#include <QString>

struct Station;

// Who may use the lane, from the vehicles the site already keeps
// (pojazdy.txt): a card, or its number typed as a PIN, must stand in a
// vehicle's "Karta czytnika" field; a plate must be a known registration.
// The vehicle found gives the weighing its registration. The file is read
// fresh for each truck, so a vehicle added at the desk is known at once; a
// file that is missing or cannot be read refuses everyone, since a lane
// that let anyone through when it could not look would check nothing.
LaneIdCheck check_lane_identity(const Station &station, LaneId kind, const QString &who);

// A registration as compared: capitals, without blanks and dashes, since a
// camera reads "KR12345" where the desk typed "KR 12345".
QString registration_key(const QString &registration);
