#pragma once

#include "core/bdo/bdo_client.h"
#include "core/bdo/bdo_outbox.h"
#include "core/bdo/bdo_settings.h"
#include "core/bdo/card_matching.h"
#include "core/store/sender_lock.h"

#include <QHash>
#include <QObject>
#include <QTimer>

// The database side of the transfer cards. Lives on a thread of its own and
// calls the network module there, so the user-interface thread never waits
// on the database. Confirmations are sent from the outbox in the order they
// were queued: one the database refuses for a reason is set aside with its
// words, one that cannot reach it stops the round and waits for the next.
//
// A confirmation is sent once. One whose answer did not come is unknown
// (marked so in the outbox before it went): the next round asks the
// database for the card's state first, records it taken when the card no
// longer awaits the confirmation and sends it again only when it still
// does. An outcome that cannot be written (the data folder's lock busy) is
// kept here and written in a later round; its row is never sent meanwhile.
class BdoWorker : public QObject
{
    Q_OBJECT
public:
    BdoWorker(const BdoSite &site, const QString &data_dir, const QString &host, BdoClient *client);

    // All of these run on the worker's thread.
    void start();
    void send_waiting();
    void find(int request);
    void stop();

    // A round that could not reach the database is tried again after this.
    static constexpr int kRetryMs = 5000;
    // How often an idle worker looks at its outbox again.
    static constexpr int kIdlePollMs = 60000;

signals:
    // The cards addressed to the site that wait for the receive confirmation.
    void found(int request, const QList<BdoCard> &cards, const QString &error);
    void sent(const PendingConfirmation &confirmation);
    void set_aside(const PendingConfirmation &confirmation, const QString &words);
    void counts_changed(const BdoCounts &counts, const QString &error);

private:
    // A call with a token, a new one taken once when the database no
    // longer takes the one held. A 403 with a token just taken is the
    // database's refusal of the call, not of the token.
    template <typename Call> BdoAnswer with_token(Call call);
    // False when it ended short (an error, or the link closing).
    bool send_round();

    // What the database says of an unknown confirmation's card.
    struct CardState
    {
        enum Kind
        {
            Awaits,    // still awaits the confirmation: send it again
            Taken,     // no longer awaits it: the confirmation was taken
            NotListed, // the search does not list the card: still unknown
            Failed,    // the database could not be asked: still unknown
        };
        Kind kind = Failed;
        QString words;
    };
    CardState ask(const PendingConfirmation &confirmation);

    // An outcome known, written or still to be written.
    struct Outcome
    {
        PendingConfirmation confirmation;
        bool sent = false;
        QString words;
        bool recorded = false; // in the outcomes file; the row still to leave the outbox
    };
    // Writes it (what is left of it); false with `error` when it could not.
    bool settle(const PendingConfirmation &confirmation, bool sent, const QString &words,
                QString *error);
    bool write(Outcome &outcome, QString *error);

    BdoSite site_;
    BdoOutbox outbox_;
    BdoClient *client_;
    SenderLock lock_; // held from the first round on, while the worker lives
    QString token_;
    QHash<QString, Outcome> unwritten_; // by confirmation id
    QTimer *retry_ = nullptr;
    bool sending_ = false;
    bool again_ = false;
    bool stopping_ = false; // the link closes: nothing more is sent
};
