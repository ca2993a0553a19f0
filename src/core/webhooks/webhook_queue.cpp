#include "core/webhooks/webhook_queue.h"

#include "core/webhooks/webhook_config.h"
#include "core/weighing/weighing_json.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRandomGenerator>

QByteArray webhook_body(const w_record &record, int decimals, const QString &station)
{
    // The API's form of a weighing: a receiver reads both the same way.
    return QJsonDocument(weighing_json(record, decimals, station)).toJson(QJsonDocument::Compact);
}

WebhookQueue::WebhookQueue(Station &station, const QString &host)
    : station_(station), station_name_(host), host_(webhook_host_stem(host)),
      outbox_(station.data.dir, host),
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
    item.body = webhook_body(record, station_.settings.Ilosc_miejsc_dziesietnych, station_name_);
    held_.append(item);
    const Result written = flush();
    return written.ok() ? Result::done(1) : written;
}

Result WebhookQueue::flush()
{
    int written = 0;
    while (!held_.isEmpty()) {
        const Result r = outbox_.append(held_.first());
        if (!r.ok()) {
            qWarning().noquote() << "waga: webhooki:" << r.error.text();
            return r;
        }
        held_.removeFirst();
        ++written;
    }
    return Result::done(written);
}
