/*
 * Builds JSON bodies and ids for stored or changed weighings and writes them to this station's
 * outbox, but only while webhooks_wanted says the site sends them. stage and stage_change write
 * inside the operation the caller already holds. weighing_stored adds the item to held_, and flush
 * then appends the held items oldest first, each under the outbox's own lock. flush stops at the
 * first failure, and the remaining items wait for the next call.
 */
#include "core/webhooks/webhook_queue.h"

#include "core/webhooks/webhook_config.h"
#include "core/weighing/weighing_json.h"

#include "core/station/clock.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>

QByteArray webhook_body(const w_record &record, int decimals, const QString &station)
{
    // The API's form of a weighing: a receiver reads both the same way.
    QJsonObject body = weighing_json(record, decimals, station);
    // insert replaces any "event" value already in the object.
    body.insert(QStringLiteral("event"), QStringLiteral("weighing.stored"));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray webhook_change_body(const w_record &record, int decimals, const QString &station,
                               WeighingChange change, const QDateTime &at)
{
    QJsonObject body = weighing_json(record, decimals, station);
    body.insert(QStringLiteral("event"), weighing_change_event(change));
    // The change's time is taken from the caller, so a change sent again keeps its body and its
    // digest.
    body.insert(QStringLiteral("event_time"), json_time_text(at));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString webhook_change_id(const QString &host, const w_record &record, WeighingChange change,
                          const QByteArray &body)
{
    // The first 12 hex characters (48 bits) of the body's SHA-1: a different body almost surely
    // gives a different id.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex().left(12));
    return QStringLiteral("%1-%2-%3")
        .arg(webhook_id(host, record), weighing_change_event(change).mid(9), digest);
}

QString webhook_id(const QString &host, const w_record &record)
{
    // Plain characters only, to travel in a header and be read by a person;
    // with the station and both times, the number's other characters are
    // not needed to tell weighings apart.
    QString doc = record.weight_doc;
    // Every character outside letters, digits, "_", "." and "-" becomes "_": "12/A 3" gives
    // "12_A_3".
    doc.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString format = QStringLiteral("yyyyMMddhhmmss");
    // Each time is 14 digits, so the id reads stem-timein-timeout-doc.
    return QStringLiteral("%1-%2-%3-%4")
        .arg(webhook_host_stem(host), record.time_in.toString(format),
             record.time_out.toString(format), doc);
}

WebhookQueue::WebhookQueue(Station &station, const QString &host)
    : station_(station), station_name_(host), host_(webhook_host_stem(host)),
      outbox_(station.data.dir, host)
{
}

WebhookItem WebhookQueue::item_of(const w_record &record) const
{
    return {webhook_id(host_, record),
            webhook_body(record, station_.settings.Ilosc_miejsc_dziesietnych, station_name_)};
}

Result WebhookQueue::weighing_stored(const w_record &record)
{
    // The file is read on every call, so turning webhooks on or off takes effect without a
    // restart.
    if (!webhooks_wanted(station_.data.dir))
        return Result::done(0);
    // Added behind any items already held, so flush writes older weighings first.
    held_.append(item_of(record));
    const Result written = flush();
    // Done(1) means this body and every older held one reached the outbox; on failure the body
    // stays held.
    return written.ok() ? Result::done(1) : written;
}

Result WebhookQueue::stage(const w_record &record)
{
    if (!webhooks_wanted(station_.data.dir))
        return Result::done(0);
    const Result staged = outbox_.stage(item_of(record));
    if (!staged.ok())
        qWarning().noquote() << "waga: webhooki:" << staged.error.text();
    // A failure is logged and returned, so the caller's operation can fail along with it.
    return staged.ok() ? Result::done(1) : staged;
}

Result WebhookQueue::stage_change(const w_record &record, WeighingChange change)
{
    if (!webhooks_wanted(station_.data.dir))
        return Result::done(0);
    const QByteArray body = webhook_change_body(record, station_.settings.Ilosc_miejsc_dziesietnych,
                                                station_name_, change, station_.clock->now());
    const Result staged = outbox_.stage({webhook_change_id(host_, record, change, body), body});
    if (!staged.ok())
        qWarning().noquote() << "waga: webhooki:" << staged.error.text();
    return staged.ok() ? Result::done(1) : staged;
}

Result WebhookQueue::flush()
{
    int written = 0;
    while (!held_.isEmpty()) {
        // Each item is removed only after its own append succeeds, so an item that failed is first
        // in line at the next call.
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
