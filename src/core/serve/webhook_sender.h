#pragma once

#include "core/store/sender_lock.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/webhooks/webhook_state.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <map>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct WebhookTiming
{
    int poll_ms = 1000;        // how often the outboxes are read for new bodies
    int first_retry_ms = 1000; // the wait after a first failed attempt, doubled each time
    int max_retry_ms = 60000;  // never waits longer than this between attempts
    int answer_ms = 30000;     // an attempt that receives nothing for this long failed
    // An address that answers only redirects or 404 for this long is set
    // aside (nothing more is sent to it, its bodies wait) until webhooki.ini
    // is saved anew: three days, enough for a weekend's mended set-up.
    qint64 give_up_ms = 3LL * 24 * 3600 * 1000;
};

struct WebhookStatus
{
    int waiting = 0;   // bodies not yet taken, counted once per address
    int delivered = 0; // in this run
    int set_aside = 0; // in this run
    QDateTime last_success;
    QString last_error;
    QDateTime last_error_time;
    // Another sender of the folder holds the webhooks' sender lock: this one
    // sends nothing and takes over when that one ends. `holder` names it.
    bool standby = false;
    QString holder;
    bool operator==(const WebhookStatus &) const = default;
};
Q_DECLARE_METATYPE(WebhookStatus)

// Sends the bodies of every station's outbox to every address of
// webhooki.ini, on the thread it lives on. Each (address, station) pair is a
// lane with one attempt at a time, oldest body first: a receiver that fails
// holds back only its own lane, and sees the weighings in their order. A body
// counts as sent when the address answered 2xx and the mark is on disk;
// anything short of that sends it again, so a receiver gets it at least once
// and tells repeats by X-Waga-Delivery. A 4xx about the body itself (not 408,
// 429, nor 401, 403, 404 and 405, which say the site's set-up is wrong for
// every body) will not change: the body is set aside with it, not tried
// forever. An address that answers a redirect or 404 to everything for
// WebhookTiming::give_up_ms is set aside as a whole, with its reason in the
// state file (webhook_state.h); its bodies wait for it.
//
// One sender per data folder: it sends only while it holds the folder's
// webhooks sender lock (SenderLock "webhooki"); a second one stands by,
// says so, and takes over at its next poll after the first has ended.
class WebhookSender : public QObject
{
    Q_OBJECT
public:
    WebhookSender(const QString &data_dir, const QByteArray &secret, WebhookTiming timing);
    ~WebhookSender() override;

    // On the sender's thread.
    void start();
    void stop();

signals:
    void status_changed(const WebhookStatus &status);

private:
    struct Lane
    {
        QPointer<QNetworkReply> reply;
        int retry_ms = 0;
        QDeadlineTimer next_try; // default: due now
    };

    void poll();
    bool sending_lock();
    void open_outbox(const QString &path);
    void send(const QString &url, const QString &outbox, const WebhookItem &item);
    void answered(const QString &url, const QString &outbox, const WebhookItem &item,
                  QNetworkReply *reply);
    void failed(const QString &why);
    void failed_at(const QString &url, const QString &why);
    void publish();
    void keep_states();

    QString data_dir_;
    SenderLock lock_;
    QByteArray secret_;
    WebhookTiming timing_;
    QNetworkAccessManager *net_ = nullptr;
    QTimer *timer_ = nullptr;
    bool polling_ = false;
    bool compact_due_ = false;
    QSet<QString> unsynced_; // outboxes whose progress has marks not yet synced
    QStringList urls_;
    // Per outbox path: the bodies as last read, and per address the ids done.
    QHash<QString, QList<WebhookItem>> items_;
    QHash<QString, QHash<QString, QSet<QString>>> done_;
    std::map<std::pair<QString, QString>, Lane> lanes_; // (address, outbox)
    WebhookStatus status_;
    WebhookStatus published_;
    // Per address, as the state file keeps it; written when it changed.
    QHash<QString, WebhookAddressState> addresses_;
    bool states_read_ = false;
    QList<WebhookAddressState> states_written_;
};
