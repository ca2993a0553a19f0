#pragma once

#include "core/bdo/bdo_client.h"
#include "core/bdo/bdo_outbox.h"
#include "core/bdo/bdo_settings.h"
#include "core/bdo/card_matching.h"

#include <QObject>
#include <QTimer>

// The database side of the transfer cards. Lives on a thread of its own and
// calls the network module there, so the user-interface thread never waits
// on the database. Confirmations are sent from the outbox in the order they
// were queued: one the database refuses for a reason is set aside with its
// words, one that cannot reach it stops the round and waits for the next.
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
    // One exchange with the database.
    static constexpr int kTimeoutMs = 10000;

signals:
    // The cards addressed to the site that wait for the receive confirmation.
    void found(int request, const QList<BdoCard> &cards, const QString &error);
    void sent(const PendingConfirmation &confirmation);
    void set_aside(const PendingConfirmation &confirmation, const QString &words);
    void counts_changed(const BdoCounts &counts, const QString &error);

private:
    // A call with a token, a new one taken once when the database no
    // longer takes the one held.
    template <typename Call> BdoAnswer with_token(Call call);
    void send_round();

    BdoSite site_;
    BdoOutbox outbox_;
    BdoClient *client_;
    QString token_;
    QTimer *retry_ = nullptr;
    bool sending_ = false;
    bool again_ = false;
    bool stopping_ = false; // the link closes: nothing more is sent
};
