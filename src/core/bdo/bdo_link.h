#pragma once

#include "core/bdo/bdo_outbox.h"
#include "core/bdo/bdo_settings.h"
#include "core/bdo/bdo_weighing.h"
#include "core/bdo/card_matching.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

class BdoWorker;

// What the windows call: the transfer cards of the national waste database
// for one station. Its worker runs on a thread of its own; every call here
// returns at once and the answers come back as signals or callbacks on the
// caller's thread. Built only for a site whose `bdo.txt` is there; the
// network module is loaded at start().
class BdoLink : public QObject
{
    Q_OBJECT
public:
    BdoLink(const BdoSite &site, const QString &data_dir, const QString &host,
            QObject *parent = nullptr);
    ~BdoLink() override;

    // False (with `why`) when the network module cannot be loaded.
    bool start(QString *why = nullptr);

    // The cards addressed to the site that await the receive confirmation
    // (matching_cards() picks those of a weighing); `done` runs on the thread
    // of `context`, not at all once it is gone. `error` is set when the
    // database could not be asked.
    void find_cards(QObject *context,
                    std::function<void(const QList<BdoCard> &, const QString &error)> done);
    // Queues the confirmation of `card` with the weighing (on disk before it
    // returns) and has it sent. A weighing no card can belong to
    // (card_refusal()) queues nothing: Failed, with the refusal's words.
    // Neither does a weighing whose card is settled (no_card_now()).
    Result confirm(const WasteReceipt &weighing, const BdoCard &card);
    // Why the weighing can take no card now, in the operator's words: one
    // no card can belong to (card_refusal()), or one whose card was confirmed
    // in the database (from any station; a confirmation is undone only
    // there) or whose confirmation waits in this station's outbox, unsent
    // or sent with its outcome unknown (the card's state is being asked).
    // Empty when it can take one (never confirmed, or refused by the
    // database: another card may mend it).
    QString no_card_now(const WasteReceipt &weighing) const;
    // Queues a confirmation made already (what the tests and the benchmark
    // send).
    Result confirm(const PendingConfirmation &confirmation);

    BdoOutbox &outbox() { return outbox_; }

signals:
    void sent(const PendingConfirmation &confirmation);
    void set_aside(const PendingConfirmation &confirmation, const QString &words);
    void counts_changed(const BdoCounts &counts, const QString &error);

private:
    BdoSite site_;
    QString data_dir_;
    QString host_;
    BdoOutbox outbox_;
    QThread thread_;
    BdoWorker *worker_ = nullptr;
    int next_request_ = 0;
};
