#pragma once

#include "core/devices/snapshot_client.h"
#include "gui/devices/camera_backend.h"

#include <QCameraDevice>
#include <QList>
#include <QObject>

// The camera module's one object: the local capture devices for the camera
// strip and the settings window, and the snapshots of network cameras for
// the weighing's pictures. Loaded by QPluginLoader at the first use.
class CameraModule : public QObject, public CameraBackend, public SnapshotClient
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WAGA_CAMERA_BACKEND_IID)
    Q_INTERFACES(CameraBackend SnapshotClient)
public:
    CameraModule();

    QStringList device_names() override;
    int device_index(const QString &name, int fallback_index) override;
    std::unique_ptr<CameraFeed> start(int index, QWidget *parent,
                                      std::function<void(const QString &)> failed) override;

    void fetch(const QUrl &url, const QString &user, const QString &password, int timeout_ms,
               QObject *context, std::function<void(const Snapshot &)> done) override;

private:
    const QList<QCameraDevice> &devices();

    QList<QCameraDevice> devices_;
    bool devices_asked_ = false;
};
