// The webhooks' sender as a process of its own, so a test can kill it
// mid-way and start it again:
//
//   waga_webhook_sender DATA_DIR SECRET_FILE [MAX_RETRY_MS] [ANSWER_MS] [GIVE_UP_MS]
//
// Sends until it is ended; prints "ready" once it runs, and one line per
// change of its state.
#include "core/serve/webhook_delivery.h"
#include "core/webhooks/webhook_config.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: waga_webhook_sender DATA_DIR SECRET_FILE [MAX_RETRY_MS] "
                               "[ANSWER_MS] [GIVE_UP_MS]\n";
        return 2;
    }
    QString error;
    const QByteArray secret = webhook_secret_read(args[2], &error);
    if (secret.isEmpty()) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    WebhookTiming timing;
    timing.poll_ms = 200;
    timing.first_retry_ms = 100;
    if (args.size() > 3)
        timing.max_retry_ms = args[3].toInt();
    if (args.size() > 4)
        timing.answer_ms = args[4].toInt();
    if (args.size() > 5)
        timing.give_up_ms = args[5].toLongLong();
    std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
    WebhookDelivery delivery(args[1], secret, timing);
    QObject::connect(&delivery, &WebhookDelivery::status_changed, [&delivery] {
        const WebhookStatus &s = delivery.status();
        QTextStream(stdout) << "waiting " << s.waiting << " delivered " << s.delivered
                            << " set aside " << s.set_aside << (s.standby ? " standby" : "")
                            << Qt::endl;
    });
    delivery.start();
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
