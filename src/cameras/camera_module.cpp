#include "cameras/camera_module.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCamera>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

QByteArray jpeg_of(const QVideoFrame &frame)
{
    const QImage image = QVideoFrame(frame).toImage();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "JPG", 85) ? bytes : QByteArray();
}

class Feed : public CameraFeed
{
public:
    Feed(const QCameraDevice &device, QWidget *parent, std::function<void(const QString &)> failed)
        : video_(new QVideoWidget(parent)), camera_(new QCamera(device)),
          session_(new QMediaCaptureSession)
    {
        video_->setStyleSheet(QStringLiteral("background: black"));
        QObject::connect(video_->videoSink(), &QVideoSink::videoFrameChanged, video_,
                         [this](const QVideoFrame &frame) { last_frame_ = frame; });
        session_->setCamera(camera_.get());
        session_->setVideoOutput(video_);
        // Queued, on the parent: the handler may destroy this feed and with
        // it the camera, which must not happen while the camera emits.
        QPointer<QCamera> camera(camera_.get());
        QObject::connect(
            camera_.get(), &QCamera::errorOccurred, parent,
            [camera, failed = std::move(failed)](QCamera::Error, const QString &why) {
                if (camera)
                    failed(why);
            },
            Qt::QueuedConnection);
        camera_->start();
    }

    ~Feed() override
    {
        camera_->stop();
        session_->setVideoOutput(nullptr);
        // Deleted now, not later: the device must be free for the next start.
        session_.reset();
        camera_.reset();
        delete video_;
    }

    QWidget *view() const override { return video_; }
    bool active() const override { return camera_->isActive(); }
    QByteArray jpeg() const override { return jpeg_of(last_frame_); }

private:
    QVideoWidget *video_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    QVideoFrame last_frame_;
};

} // namespace

CameraModule::CameraModule() = default;

const QList<QCameraDevice> &CameraModule::devices()
{
    if (!devices_asked_) {
        devices_ = QMediaDevices::videoInputs();
        devices_asked_ = true;
    }
    return devices_;
}

QStringList CameraModule::device_names()
{
    QStringList names;
    for (const QCameraDevice &d : devices())
        names << d.description();
    return names;
}

int CameraModule::device_index(const QString &name, int fallback_index)
{
    const QList<QCameraDevice> &all = devices();
    if (name.isEmpty())
        return fallback_index >= 0 && fallback_index < all.size() ? fallback_index : -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].description() == name || QString::fromUtf8(all[i].id()) == name)
            return i;
    }
    return -1;
}

std::unique_ptr<CameraFeed> CameraModule::start(int index, QWidget *parent,
                                                std::function<void(const QString &)> failed)
{
    const QList<QCameraDevice> &all = devices();
    if (index < 0 || index >= all.size())
        return nullptr;
    return std::make_unique<Feed>(all[index], parent, std::move(failed));
}

void CameraModule::fetch(const QUrl &url, const QString &user, const QString &password,
                         int timeout_ms, QObject *context,
                         std::function<void(const Snapshot &)> done)
{
    // One manager for each asker, as its child: what the manager keeps
    // (a password that worked) never outlives the asker's settings, nor
    // serves another's camera.
    const QString name = QStringLiteral("waga_snapshots");
    auto *network = context->findChild<QNetworkAccessManager *>(name, Qt::FindDirectChildrenOnly);
    if (!network) {
        network = new QNetworkAccessManager(context);
        network->setObjectName(name);
        // Cameras stand on the local network: a proxy of the environment
        // would only send their requests astray.
        network->setProxy(QNetworkProxy::NoProxy);
        // A camera that asks for a password gets the one of its slot, once;
        // a wrong one ends in an error rather than a loop.
        connect(network, &QNetworkAccessManager::authenticationRequired, network,
                [](QNetworkReply *reply, QAuthenticator *auth) {
                    if (reply->property("waga_auth_tried").toBool())
                        return;
                    reply->setProperty("waga_auth_tried", true);
                    auth->setUser(reply->property("waga_user").toString());
                    auth->setPassword(reply->property("waga_password").toString());
                });
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    reply->setProperty("waga_user", user);
    reply->setProperty("waga_password", password);
    // The limit is on the whole answer, not on a pause in it: a camera that
    // trickles its bytes is as late as one that says nothing.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    // A coarse timer may fire a twentieth early; the camera gets its time.
    limit->setTimerType(Qt::PreciseTimer);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("waga_late", true);
        reply->abort();
    });
    limit->start(timeout_ms);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        Snapshot s;
        if (reply->property("waga_late").toBool())
            s.late = true;
        else if (reply->error() != QNetworkReply::NoError)
            s.error = reply->errorString();
        else
            s.body = reply->readAll();
        done(s);
    });
}
