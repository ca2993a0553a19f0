/*
 * Runs a WebhookSender on its own named QThread and keeps a copy of each status the sender
 * reports. start launches the thread once and queues the sender's start on it. The destructor
 * queues the stop and deletion onto that thread and then waits for it to finish.
 */
#include "core/webhooks/webhook_delivery.h"

#include <QThread>

WebhookDelivery::WebhookDelivery(const QString &data_dir, const QByteArray &secret,
                                 WebhookTiming timing, QObject *parent)
    : QObject(parent), thread_(new QThread(this)),
      sender_(new WebhookSender(data_dir, secret, timing))
{
    // Registered so WebhookStatus can travel through the queued cross-thread connection below.
    qRegisterMetaType<WebhookStatus>();
    thread_->setObjectName(QStringLiteral("webhooks"));
    sender_->moveToThread(thread_);
    // With `this` as context, the lambda runs on the owner's thread, so status_ is written only
    // there.
    connect(sender_, &WebhookSender::status_changed, this, [this](const WebhookStatus &s) {
        status_ = s;
        emit status_changed();
    });
}

WebhookDelivery::~WebhookDelivery()
{
    // Never started: the sender has no thread of its own and is deleted here.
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
    // Blocks until the queued lambda has deleted the sender and quit the thread.
    thread_->wait();
}

void WebhookDelivery::start()
{
    if (thread_->isRunning())
        return;
    thread_->start();
    QMetaObject::invokeMethod(sender_, &WebhookSender::start, Qt::QueuedConnection);
}
