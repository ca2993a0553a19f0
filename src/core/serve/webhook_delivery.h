#pragma once

#include "core/serve/webhook_sender.h"

#include <QObject>

#include <memory>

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
class WebhookDelivery;

// What `waga serve` does at its start: nothing (null, no error) when the
// folder has no webhooki.ini; otherwise the sender, started, with the secret
// of `secret_path`. Null with `error` when the file names addresses but the
// secret is not given, or its file is refused: the command then refuses to
// start rather than leave the weighings unsent or sent unsigned.
std::unique_ptr<WebhookDelivery> start_webhook_delivery(const QString &data_dir,
                                                        const QString &secret_path, QString *error);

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
