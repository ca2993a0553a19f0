/*
 * Casts the loaded camera module to the CameraBackend interface; null when there is no module or
 * it lacks the interface.
 */
#include "gui/devices/camera_backend.h"

#include "core/devices/camera_module.h"

CameraBackend *camera_backend(QString *why)
{
    return qobject_cast<CameraBackend *>(camera_module(why));
}

QStringList capture_device_names()
{
    CameraBackend *backend = camera_backend();
    // Without a backend the list is empty rather than null.
    return backend ? backend->device_names() : QStringList();
}
