#include "core/webhooks/webhook_queue.h"

#include "core/webhooks/webhook_config.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

QByteArray webhook_body(const w_record &record)
{
    QJsonObject o;
    o.insert(QStringLiteral("weight_doc"), record.weight_doc);
    o.insert(QStringLiteral("registry"), record.registry);
    o.insert(QStringLiteral("weight_net"), record.weight_net);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

WebhookQueue::WebhookQueue(Station &station, const QString &host)
    : station_(station), host_(webhook_host_stem(host)), outbox_(station.data.dir, host),
      run_token_(QString::number(QRandomGenerator::global()->generate(), 36))
{
}

Result WebhookQueue::weighing_stored(const w_record &record)
{
    if (!webhooks_wanted(station_.data.dir))
        return Result::done(0);
    // Unique across stations (the host), runs (process and a random token)
    // and a clock that stands still or goes back (the sequence).
    WebhookItem item;
    item.id = QStringLiteral("%1-%2-%3-%4-%5")
                  .arg(host_, station_.clock->now().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                  .arg(QCoreApplication::applicationPid())
                  .arg(run_token_)
                  .arg(++sequence_);
    item.body = webhook_body(record);
    held_.append(item);
    while (!held_.isEmpty()) {
        const Result written = outbox_.append(held_.first());
        if (!written.ok()) {
            qWarning().noquote() << "waga: webhooki:" << written.error.text();
            return written;
        }
        held_.removeFirst();
    }
    return Result::done(1);
}
