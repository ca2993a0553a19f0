#include "core/outlets/weighing_outlets.h"

#include "core/bdo/bdo_link.h"
#include "core/bdo/bdo_weighing.h"
#include "core/mail/mail_queue.h"
#include "core/remotelog/remote_log.h"
#include "core/webhooks/webhook_queue.h"

#include <memory>

Result WeighingOutlets::stage(const w_record &record, const std::optional<BdoCard> &card) const
{
    for (const Outlet &outlet : outlets_) {
        if (!outlet.stage)
            continue;
        if (const Result r = outlet.stage(record, card); !r.ok())
            return r;
    }
    return Result::done();
}

void WeighingOutlets::committed() const
{
    for (const Outlet &outlet : outlets_)
        if (outlet.committed)
            outlet.committed();
}

Result WeighingOutlets::stage_change(const w_record &record, WeighingChange change) const
{
    for (const Outlet &outlet : outlets_) {
        if (!outlet.change)
            continue;
        if (const Result r = outlet.change(record, change); !r.ok())
            return r;
    }
    return Result::done();
}

WeighingOutlets::Outlet mail_outlet(MailQueue &queue, std::function<void()> wake)
{
    return {[&queue](const w_record &record, const std::optional<BdoCard> &) {
                return queue.stage(record, false);
            },
            std::move(wake),
            // An edit sends the document again, marked as a correction; a
            // deleted weighing has no document to send.
            [&queue](const w_record &record, WeighingChange change) {
                return change == WeighingChange::Deleted ? Result::done()
                                                         : queue.stage(record, true);
            }};
}

WeighingOutlets::Outlet remote_log_outlet(RemoteLog &log)
{
    return {[&log](const w_record &record, const std::optional<BdoCard> &) {
                return log.stage_weighing(record);
            },
            [&log] { log.weighing_committed(); }};
}

WeighingOutlets::Outlet webhook_outlet(WebhookQueue &queue)
{
    return {[&queue](const w_record &record, const std::optional<BdoCard> &) {
                return queue.stage(record);
            },
            {},
            [&queue](const w_record &record, WeighingChange change) {
                return queue.stage_change(record, change);
            }};
}

WeighingOutlets::Outlet bdo_outlet(BdoLink &bdo, const Station &station,
                                   std::function<void(const QString &why)> refused)
{
    // The refusal of the operation under way, said once it is committed.
    auto refusal = std::make_shared<QString>();
    return {[&bdo, &station, refusal](const w_record &record, const std::optional<BdoCard> &card) {
                refusal->clear();
                if (!card)
                    return Result::done(0);
                const WasteReceipt receipt = waste_receipt(record, station.settings);
                // The rule of BdoLink::no_card_now, with a file that cannot
                // be read told apart from a refusal: it is no reason to
                // store the weighing without the card the operator chose, so
                // nothing is stored, as when a line cannot be written.
                QString why = card_refusal(receipt);
                QList<PendingConfirmation> waiting;
                if (const Result r = bdo.outbox().waiting(&waiting); !r.ok())
                    return r;
                for (const PendingConfirmation &c : std::as_const(waiting))
                    if (why.isEmpty() && c.document == receipt.document)
                        why = QString::fromUtf8("Potwierdzenie karty %1 ważenia %2 czeka na "
                                                "wysłanie do BDO")
                                  .arg(c.card_number, receipt.document);
                QList<BdoOutcome> outcomes;
                if (const Result r = read_bdo_outcomes(station.data.dir, &outcomes); !r.ok())
                    return r;
                for (const BdoOutcome &o : std::as_const(outcomes))
                    if (why.isEmpty() && o.document == receipt.document && o.sent)
                        why = QString::fromUtf8("Karta %1 ważenia %2 jest już potwierdzona w BDO; "
                                                "potwierdzenie cofa się tylko w BDO")
                                  .arg(o.card_number, receipt.document);
                if (!why.isEmpty()) {
                    *refusal = why;
                    return Result::done(0);
                }
                // Its outbox's change joins the weighing's operation; the
                // worker it wakes reads the outbox under the lock, so it
                // finds the row only once the weighing is committed.
                return bdo.confirm(confirmation_for(receipt, *card));
            },
            [refusal, refused = std::move(refused)] {
                if (!refusal->isEmpty() && refused)
                    refused(std::exchange(*refusal, {}));
            }};
}
