#pragma once

#include <QCameraDevice>
#include <QList>
#include <QStringList>

// The video capture devices of the computer, in the order the system lists
// them, taken once on first use and kept for the run: asking again while a
// camera streams can stall on some drivers, and the settings window must
// offer the same names the strip uses.
const QList<QCameraDevice> &capture_devices();

// The names the settings window offers and konfig.ini stores.
QStringList capture_device_names(const QList<QCameraDevice> &devices);

// The device a stored name means: the one with that description (or id);
// an empty name means the device at `fallback_index`. Null when none.
QCameraDevice capture_device_named(const QList<QCameraDevice> &devices, const QString &name,
                                   int fallback_index);
