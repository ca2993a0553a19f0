#pragma once

#include "core/bdo/bdo_client.h"
#include "core/station/station.h"
#include "core/store/record.h"
#include "core/store/result.h"
#include "core/weighing/weighing_change.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BdoLink;
class MailQueue;
class RemoteLog;
class WebhookQueue;

// The one way a stored weighing reaches the world: its lines for the remote
// log, the waste database, the site's webhooks and whatever else sends it
// on are written inside the weighing's own operation (stage(), called from
// StoreHooks::within_store or store_card_weighing's hook), so a weighing is
// stored with all of them or with none. A line is seen by its sender only
// once that operation is committed: readers read under the data-folder lock
// after an unfinished operation is undone, and an in-memory hand-over to a
// worker waits for committed(). Every kind of weighing (the window's, the
// terminal's, the lane's) goes through the same object.
class WeighingOutlets
{
public:
    struct Outlet
    {
        // Inside the operation; a failure stores nothing. `card`: the waste
        // card the operator chose for the weighing, if any.
        std::function<Result(const w_record &record, const std::optional<BdoCard> &card)> stage;
        // Once the operation is done.
        std::function<void()> committed;
        // Inside the operation that edits, corrects or deletes a finished
        // weighing; unset for an outlet that sends only stored weighings.
        std::function<Result(const w_record &record, WeighingChange change)> change = {};
    };

    void add(Outlet outlet) { outlets_.append(std::move(outlet)); }

    Result stage(const w_record &record, const std::optional<BdoCard> &card = std::nullopt) const;
    void committed() const;
    Result stage_change(const w_record &record, WeighingChange change) const;

    // The hook of a weighing no waste card is chosen for (terminal, lane).
    std::function<Result(const w_record &)> within_store() const
    {
        return [this](const w_record &record) { return stage(record); };
    }
    // The hook of an edit or deletion of a finished weighing.
    std::function<Result(const w_record &, WeighingChange)> within_change() const
    {
        return [this](const w_record &record, WeighingChange change) {
            return stage_change(record, change);
        };
    }

private:
    QList<Outlet> outlets_;
};

WeighingOutlets::Outlet remote_log_outlet(RemoteLog &log);
WeighingOutlets::Outlet webhook_outlet(WebhookQueue &queue);
// The client's mailed document; `wake` (after the commit) tells the
// station's mail worker there is something to send.
WeighingOutlets::Outlet mail_outlet(MailQueue &queue, std::function<void()> wake = {});
// The receive confirmation of the chosen card. A weighing that can take no
// card now (BdoLink::no_card_now) is stored without it and `refused` hears
// why, after the commit; a confirmation that cannot be written stores
// nothing.
WeighingOutlets::Outlet bdo_outlet(BdoLink &bdo, const Station &station,
                                   std::function<void(const QString &why)> refused);
