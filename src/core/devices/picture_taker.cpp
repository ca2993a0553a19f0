#include "core/devices/picture_taker.h"

#include "core/devices/camera_module.h"
#include "core/devices/snapshot_client.h"
#include "core/store/picture_file.h"

#include <QDebug>

namespace {

bool looks_like_jpeg(const QByteArray &bytes)
{
    return bytes.size() > 4 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

PictureTaker::PictureTaker(const DataFolder &data, QObject *parent) : QObject(parent), data_(data)
{
    writers_.setMaxThreadCount(1);
}

PictureTaker::~PictureTaker()
{
    // Pictures being written are finished, never left under a scratch name.
    writers_.waitForDone();
}

QList<PictureTaker::NetworkCamera> PictureTaker::network_cameras_of(const StationFile &station_file)
{
    QList<NetworkCamera> cameras;
    for (int i = 0; i < StationFile::kCameraCount; ++i) {
        const StationFile::NetworkCamera &c = station_file.network_cameras[size_t(i)];
        if (c.address.isEmpty())
            continue;
        cameras.append({c.name.isEmpty() ? QStringLiteral("kamera%1").arg(i + 1) : c.name,
                        QUrl(c.address), c.user, c.password});
    }
    return cameras;
}

void PictureTaker::take(const w_record &record, PictureStage stage)
{
    if (!storing_)
        return;
    const QDateTime when = stage == PictureStage::First || !record.time_out.isValid()
                               ? record.time_in
                               : record.time_out;
    for (const LocalCamera &camera : local_) {
        const QString path = picture_path(data_, when, record.weight_doc, stage, camera.name);
        ++in_flight_;
        const QByteArray jpeg = camera.grab ? camera.grab() : QByteArray();
        if (jpeg.isEmpty())
            skip(camera.name, QStringLiteral("kamera nie pokazuje obrazu"));
        else
            store(camera.name, path, jpeg);
    }
    for (const NetworkCamera &camera : network_) {
        ++in_flight_;
        fetch(camera, picture_path(data_, when, record.weight_doc, stage, camera.name));
    }
}

void PictureTaker::weighing_stored(const WeighingForm &form, const StoreResult &result)
{
    switch (form.request.mode) {
    case WeighingMode::Initial:
        take(result.record, PictureStage::First);
        break;
    case WeighingMode::Final:
    case WeighingMode::Single:
    case WeighingMode::Intermediate:
        take(result.record, PictureStage::Second);
        break;
    default:
        break; // an edit: the vehicle is long gone
    }
}

void PictureTaker::fetch(const NetworkCamera &camera, const QString &path)
{
    QString why;
    SnapshotClient *client = snapshot_client(&why);
    if (!client) {
        skip(camera.name, why);
        return;
    }
    client->fetch(camera.url, camera.user, camera.password, kTimeoutMs, this,
                  [this, camera, path](const Snapshot &answer) {
                      if (answer.late) {
                          skip(camera.name,
                               QStringLiteral("brak odpowiedzi w ciągu %1 ms").arg(kTimeoutMs));
                      } else if (!answer.error.isEmpty()) {
                          skip(camera.name, answer.error);
                      } else if (!looks_like_jpeg(answer.body)) {
                          skip(camera.name, QStringLiteral("odpowiedź nie jest obrazem JPEG"));
                      } else {
                          store(camera.name, path, answer.body);
                      }
                  });
}

void PictureTaker::store(const QString &camera, const QString &path, const QByteArray &jpeg)
{
    writers_.start([this, camera, path, jpeg] {
        const Result written = write_picture(path, jpeg);
        QMetaObject::invokeMethod(
            this,
            [this, camera, path, written] {
                if (written.ok()) {
                    --in_flight_;
                    emit picture_stored(path);
                } else {
                    skip(camera, written.error.message);
                }
            },
            Qt::QueuedConnection);
    });
}

void PictureTaker::skip(const QString &camera, const QString &reason)
{
    --in_flight_;
    qWarning().noquote() << "waga: zdjęcie z kamery" << camera << "pominięte:" << reason;
    emit picture_skipped(camera, reason);
}
