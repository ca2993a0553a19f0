#pragma once

#include "core/devices/weighing_pictures.h"
#include "core/operations/store_weighing.h"
#include "core/settings/station_file.h"
#include "core/store/data_folder.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>

// Takes the pictures of a stored weighing: each network camera's JPEG from
// its snapshot address, each local camera's current frame, and writes them
// beside the data; network cameras are asked through the camera module
// (camera_module.h). Everything runs after take() has returned: the request
// goes out asynchronously and the file is written on a worker thread, so a
// camera that hangs or a slow shared folder never holds up the weighing.
// A camera that gives no picture within kTimeoutMs is skipped; the skip is
// logged (journal) and signalled, and the weighing stays stored.
class PictureTaker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 2000;

    struct NetworkCamera
    {
        QString name; // in the file name
        QUrl url;
        QString user;
        QString password;
    };
    // The JPEG of a local camera's picture now; empty when it shows none.
    // Called on the thread of the taker, so it may touch the preview.
    struct LocalCamera
    {
        QString name;
        std::function<QByteArray()> grab;
    };

    explicit PictureTaker(const DataFolder &data, QObject *parent = nullptr);
    ~PictureTaker() override;

    // The network cameras of the station file's [kamery] section; a slot
    // without a name is called "kamera<n>".
    static QList<NetworkCamera> network_cameras_of(const StationFile &station_file);

    void set_network_cameras(const QList<NetworkCamera> &cameras) { network_ = cameras; }
    void set_local_cameras(const QList<LocalCamera> &cameras) { local_ = cameras; }
    bool has_cameras() const { return !network_.isEmpty() || !local_.isEmpty(); }
    // The station's zapisuj_zdjecia: off (as made) takes and writes nothing,
    // whatever the cameras.
    void set_storing(bool on) { storing_ = on; }
    bool storing() const { return storing_; }

    // Starts taking the pictures of the weighing; returns at once.
    void take(const w_record &record, PictureStage stage);
    // For StoreHooks::after_store: a weighing with the vehicle on the scale
    // (not an edit) has its pictures taken.
    void weighing_stored(const WeighingForm &form, const StoreResult &result);
    // Pictures asked for and not yet stored or skipped.
    int in_flight() const { return in_flight_; }

signals:
    void picture_stored(const QString &path);
    void picture_skipped(const QString &camera, const QString &reason);

private:
    void fetch(const NetworkCamera &camera, const QString &path);
    void store(const QString &camera, const QString &path, const QByteArray &jpeg);
    void skip(const QString &camera, const QString &reason);

    DataFolder data_;
    QList<NetworkCamera> network_;
    QList<LocalCamera> local_;
    QThreadPool writers_;
    int in_flight_ = 0;
    bool storing_ = false;
};
