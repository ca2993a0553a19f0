#pragma once

#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/weighing/weighing_change.h"

#include <QList>

// What a station does for the site's webhooks: each final or single weighing
// it stores goes, as its JSON body, to this station's outbox, where the
// sender of `waga serve` finds it. Only when webhooki.ini asks for it, read
// afresh each time, so a site that sets webhooks up needs no restart.
class WebhookQueue
{
public:
    WebhookQueue(Station &station, const QString &host);

    // Inside the operation that stores a final or single weighing
    // (StoreHooks::within_store): its body goes in with it or not at all.
    // Done(0) when the site sends no weighings. What stations do.
    Result stage(const w_record &record);
    // The same for an edit, correction or deletion of a finished weighing,
    // inside its operation.
    Result stage_change(const w_record &record, WeighingChange change);

    // For a weighing already in the record files, under a lock of its own:
    // a body the lock kept out (another station's long change) is held here
    // and written by the next flush() or call, before it, so the order
    // stays.
    Result weighing_stored(const w_record &record);
    Result flush();

    QString outbox_path() const { return outbox_.path(); }
    int held() const { return int(held_.size()); }

private:
    WebhookItem item_of(const w_record &record) const;

    Station &station_;
    QString station_name_; // as the body names it
    QString host_;         // as the ids and the outbox name it
    WebhookOutbox outbox_;
    QList<WebhookItem> held_;
};

// The id a stored weighing is sent with (X-Waga-Delivery): the station and
// the weighing's own key, so a weighing stored again after a failed attempt
// keeps it and a receiver takes it once.
QString webhook_id(const QString &host, const w_record &record);

// The body a stored weighing is sent as: its JSON object, with the station
// that stored it and "event": "weighing.stored".
QByteArray webhook_body(const w_record &record, int decimals, const QString &station);

// A change of a finished weighing: the body is the weighing as it stands
// after the change (as it stood, for a deletion), with "event" (see
// weighing_change_event) and "event_time", when the station made the change.
// Its id is the stored weighing's, the event's name and a digest of the
// body: the same change sent again keeps its id, and each change, even one
// that puts back an earlier state, has an id of its own.
QByteArray webhook_change_body(const w_record &record, int decimals, const QString &station,
                               WeighingChange change, const QDateTime &at);
QString webhook_change_id(const QString &host, const w_record &record, WeighingChange change,
                          const QByteArray &body);
