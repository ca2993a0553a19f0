/*
 * Lists the video capture devices once per run and resolves a stored name to a device. The list is
 * cached in a function-local static on the first call, so later calls return the same devices in
 * the same order.
 */
#include "gui/devices/capture_devices.h"

#include <QMediaDevices>

const QList<QCameraDevice> &capture_devices()
{
    static const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    return devices;
}

QStringList capture_device_names(const QList<QCameraDevice> &devices)
{
    QStringList names;
    for (const QCameraDevice &d : devices)
        names << d.description();
    return names;
}

QCameraDevice capture_device_named(const QList<QCameraDevice> &devices, const QString &name,
                                   int fallback_index)
{
    // An empty name picks the device at fallback_index. QList::value gives a null device when the
    // index is out of range, so fallback 3 with two devices yields none.
    if (name.isEmpty())
        return devices.value(fallback_index);
    for (const QCameraDevice &d : devices) {
        // The first device, in system order, whose description or id equals the name wins.
        if (d.description() == name || QString::fromUtf8(d.id()) == name)
            return d;
    }
    return {};
}
