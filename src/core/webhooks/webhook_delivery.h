#pragma once

#include "core/webhooks/webhook_sender.h"

#include <QObject>

class QThread;

// The webhooks' sender on a thread of its own, for the process that sends
// (`waga serve`): nothing it waits for ever holds up its owner's thread.
//
//   QString error;
//   const QByteArray secret = webhook_secret_read(secret_path, &error);
//   if (secret.isEmpty()) -> refuse to start, say `error`
//   WebhookDelivery delivery(data_dir, secret);
//   delivery.start();
//
// Ending it (the destructor) abandons the attempts in flight; they stay in
// the outboxes and go at the next start.
class WebhookDelivery : public QObject
{
    Q_OBJECT
public:
    WebhookDelivery(const QString &data_dir, const QByteArray &secret, WebhookTiming timing = {},
                    QObject *parent = nullptr);
    ~WebhookDelivery() override;

    void start();
    const WebhookStatus &status() const { return status_; }

signals:
    void status_changed();

private:
    QThread *thread_ = nullptr;
    WebhookSender *sender_ = nullptr;
    WebhookStatus status_;
};
