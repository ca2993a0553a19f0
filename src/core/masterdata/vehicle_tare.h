#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QString>

// Stored tares of vehicle-and-trailer pairs (pojazdy_tara.txt). The trailer
// is empty for a vehicle without one. Lines with an empty tare only record
// that the trailer was used with the vehicle.

// The first tare of the pair that reads as a number; 0 when there is none.
double vehicle_tare_get(const QString &path, const QString &registry, const QString &trailer);
// The same for a tare that goes into a weighing: a file that is there but
// cannot be read fails instead of giving a tare of 0 (a missing file is 0).
Result vehicle_tare_read(const QString &path, const QString &registry, const QString &trailer,
                         double *tare);

// The time text of the first line of the pair, even when empty.
QString vehicle_tare_time_get(const QString &path, const QString &registry, const QString &trailer);

// Stores `mass` taken at `now` for the pair: every line of the pair is
// replaced, or the line is appended when there was none; a missing file is
// created. Failures carry the write error texts: no scratch file (no step),
// scratch not renamed (2), file not created or appended to (3).
Result vehicle_tare_set(const QString &path, const QString &registry, const QString &trailer,
                        double mass, int decimals, const QDateTime &now);
