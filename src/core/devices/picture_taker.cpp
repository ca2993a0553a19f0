#include "core/devices/picture_taker.h"

#include "core/store/picture_file.h"

#include <QAuthenticator>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

bool looks_like_jpeg(const QByteArray &bytes)
{
    return bytes.size() > 4 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

PictureTaker::PictureTaker(const DataFolder &data, QObject *parent)
    : QObject(parent), data_(data), network_access_(new QNetworkAccessManager(this))
{
    // Cameras stand on the local network: a proxy of the environment would
    // only send their requests astray.
    network_access_->setProxy(QNetworkProxy::NoProxy);
    // A camera that asks for a password gets the one of its slot, once;
    // a wrong one ends in an error rather than a loop.
    connect(network_access_, &QNetworkAccessManager::authenticationRequired, this,
            [](QNetworkReply *reply, QAuthenticator *auth) {
                if (reply->property("waga_auth_tried").toBool())
                    return;
                reply->setProperty("waga_auth_tried", true);
                auth->setUser(reply->property("waga_user").toString());
                auth->setPassword(reply->property("waga_password").toString());
            });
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
    QNetworkRequest request(camera.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network_access_->get(request);
    reply->setProperty("waga_user", camera.user);
    reply->setProperty("waga_password", camera.password);
    // The limit is on the whole answer, not on a pause in it: a camera that
    // trickles its bytes is as late as one that says nothing.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    // A coarse timer may fire a twentieth early; the camera gets its 2 s.
    limit->setTimerType(Qt::PreciseTimer);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("waga_late", true);
        reply->abort();
    });
    limit->start(kTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, camera, path] {
        reply->deleteLater();
        if (reply->property("waga_late").toBool()) {
            skip(camera.name, QStringLiteral("brak odpowiedzi w ciągu %1 ms").arg(kTimeoutMs));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            skip(camera.name, reply->errorString());
            return;
        }
        const QByteArray body = reply->readAll();
        if (!looks_like_jpeg(body)) {
            skip(camera.name, QStringLiteral("odpowiedź nie jest obrazem JPEG"));
            return;
        }
        store(camera.name, path, body);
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
