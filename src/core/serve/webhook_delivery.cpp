/*
 * Runs a webhook sender on its own thread: the factory decides whether to start one, the owner
 * keeps copies of its status, and teardown runs on the worker thread.
 */
#include "core/serve/webhook_delivery.h"

#include "core/webhooks/webhook_config.h"

#include <QDir>
#include <QThread>

std::unique_ptr<WebhookDelivery> start_webhook_delivery(const QString &data_dir,
                                                        const QString &secret_path, QString *error)
{
    error->clear();
    WebhookConfig config;
    const QString ini = QDir(data_dir).filePath(WebhookConfig::file_name());
    // Only Missing stops here; a damaged file still needs a secret and starts the sender.
    if (webhook_config_read(ini, &config) == WebhookConfigStatus::Missing)
        return nullptr;
    if (secret_path.isEmpty()) {
        *error = ini + QString::fromUtf8(": ważenia mają iść do webhooków, ale nie podano sekretu "
                                         "podpisu (--webhook-secret PLIK)");
        return nullptr;
    }
    // An empty secret means webhook_secret_read refused it and set `error`.
    const QByteArray secret = webhook_secret_read(secret_path, error);
    if (secret.isEmpty())
        return nullptr;
    auto delivery = std::make_unique<WebhookDelivery>(data_dir, secret);
    delivery->start();
    return delivery;
}

// sender_ has no parent, because moveToThread needs an object without one; thread_ is a child and
// is deleted with this object.
WebhookDelivery::WebhookDelivery(const QString &data_dir, const QByteArray &secret,
                                 WebhookTiming timing, QObject *parent)
    : QObject(parent), thread_(new QThread(this)),
      sender_(new WebhookSender(data_dir, secret, timing))
{
    // Lets WebhookStatus cross the queued connection from the worker thread.
    qRegisterMetaType<WebhookStatus>();
    thread_->setObjectName(QStringLiteral("webhooks"));
    sender_->moveToThread(thread_);
    connect(sender_, &WebhookSender::status_changed, this, [this](const WebhookStatus &s) {
        status_ = s;
        emit status_changed();
    });
}

WebhookDelivery::~WebhookDelivery()
{
    // If the thread never started, the sender never ran, so it is deleted directly.
    if (!thread_->isRunning()) {
        delete sender_;
        return;
    }
    // Its timer and its network belong to its thread: they end there.
    QMetaObject::invokeMethod(
        sender_,
        [s = sender_, t = thread_] {
            s->stop();
            delete s;
            t->quit();
        },
        Qt::QueuedConnection);
    thread_->wait();
}

void WebhookDelivery::start()
{
    if (thread_->isRunning())
        return;
    thread_->start();
    // The call is queued, so WebhookSender::start runs on the worker thread and creates its
    // network manager and timer there.
    QMetaObject::invokeMethod(sender_, &WebhookSender::start, Qt::QueuedConnection);
}
