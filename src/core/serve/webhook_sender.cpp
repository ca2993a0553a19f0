#include "core/serve/webhook_sender.h"

#include "core/webhooks/webhook_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// An answer about this body that will not change (400, 409, 413, 422...).
// 408 and 429 ask to come back later; 401, 403, 404 and 405 say the address
// or its access is wrong, for every body alike, until a person mends the
// site's set-up: those wait like a receiver that is down, so nothing has to
// be sent again by hand.
bool refuses_for_good(int code)
{
    if (code < 400 || code >= 500)
        return false;
    for (int later : {401, 403, 404, 405, 408, 429})
        if (code == later)
            return false;
    return true;
}

} // namespace

WebhookSender::WebhookSender(const QString &data_dir, const QByteArray &secret,
                             WebhookTiming timing)
    : data_dir_(data_dir), lock_(data_dir, QStringLiteral("webhooki")), secret_(secret),
      timing_(timing)
{
}

bool WebhookSender::sending_lock()
{
    if (lock_.held())
        return true;
    if (!lock_.try_take()) {
        if (!status_.standby || status_.holder != lock_.holder())
            qWarning().noquote() << "waga: webhooki: w gotowości, wysyła inny nadawca:"
                                 << lock_.holder();
        status_.standby = true;
        status_.holder = lock_.holder();
        return false;
    }
    if (status_.standby)
        qWarning().noquote() << "waga: webhooki: poprzedni nadawca skończył, wysyła ten";
    status_.standby = false;
    status_.holder.clear();
    return true;
}

WebhookSender::~WebhookSender() = default;

void WebhookSender::start()
{
    net_ = new QNetworkAccessManager(this);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &WebhookSender::poll);
    timer_->start(timing_.poll_ms);
    poll();
}

void WebhookSender::stop()
{
    if (timer_)
        timer_->stop();
    for (const QString &path : std::as_const(unsynced_))
        WebhookOutbox::at(path).sync();
    unsynced_.clear();
    // What was in flight was not confirmed: it stays in the outbox.
    for (auto &[key, lane] : lanes_)
        if (lane.reply) {
            lane.reply->disconnect(this);
            lane.reply->abort();
        }
}

void WebhookSender::failed(const QString &why)
{
    status_.last_error = why;
    status_.last_error_time = QDateTime::currentDateTime();
    qWarning().noquote() << "waga: webhooki:" << why;
}

void WebhookSender::publish()
{
    if (status_ == published_)
        return;
    published_ = status_;
    emit status_changed(status_);
}

void WebhookSender::open_outbox(const QString &path)
{
    const WebhookOutbox outbox = WebhookOutbox::at(path);
    // What every address took in an earlier run leaves the outbox first.
    if (!urls_.isEmpty())
        if (const Result r = outbox.compact(urls_); r.failed())
            failed(r.error.text());
    QHash<QString, QSet<QString>> done;
    if (const Result r = outbox.read_progress(&done); !r.ok()) {
        failed(r.error.text());
        return; // tried again at the next poll; nothing is sent blind
    }
    done_.insert(path, done);
}

void WebhookSender::poll()
{
    if (polling_)
        return;
    if (!sending_lock()) {
        publish();
        return;
    }
    polling_ = true;
    WebhookConfig config;
    QString error;
    switch (webhook_config_read(data_dir_ + QLatin1Char('/') + WebhookConfig::file_name(), &config,
                                &error)) {
    case WebhookConfigStatus::Missing:
        urls_.clear();
        break;
    case WebhookConfigStatus::Damaged:
        // The addresses of the last good reading go on being served.
        if (error != status_.last_error)
            failed(error);
        break;
    case WebhookConfigStatus::Loaded:
        urls_ = config.urls;
        break;
    }

    // The marks of the last poll's deliveries reach the disk together.
    for (const QString &path : std::as_const(unsynced_))
        if (const Result r = WebhookOutbox::at(path).sync(); !r.ok())
            failed(r.error.text());
    unsynced_.clear();

    int waiting = 0;
    bool all_sent = true;
    for (const QString &path : WebhookOutbox::outboxes_in(data_dir_)) {
        if (!done_.contains(path))
            open_outbox(path);
        if (!done_.contains(path))
            continue;
        QList<WebhookItem> items;
        if (const Result r = WebhookOutbox::at(path).read(&items); !r.ok()) {
            failed(r.error.text());
            all_sent = false;
            continue;
        }
        items_.insert(path, items);
        const QHash<QString, QSet<QString>> &done = done_[path];
        for (const QString &url : std::as_const(urls_)) {
            const QSet<QString> taken = done.value(url);
            const WebhookItem *first = nullptr;
            for (const WebhookItem &item : std::as_const(items))
                if (!taken.contains(item.id)) {
                    ++waiting;
                    if (!first)
                        first = &item;
                }
            if (!first)
                continue;
            all_sent = false;
            Lane &lane = lanes_[{url, path}];
            if (!lane.reply && lane.next_try.hasExpired())
                send(url, path, *first);
        }
    }
    status_.waiting = waiting;
    if (all_sent && compact_due_ && !urls_.isEmpty()) {
        compact_due_ = false;
        for (const QString &path : done_.keys()) {
            const WebhookOutbox outbox = WebhookOutbox::at(path);
            if (const Result r = outbox.compact(urls_); r.failed()) {
                failed(r.error.text());
                continue;
            }
            // The ids that left the outbox leave the memory too: a sender
            // that runs for months does not grow with every weighing.
            // Both again from the files, so the bodies in memory are never
            // ones whose marks were just let go.
            QHash<QString, QSet<QString>> done;
            QList<WebhookItem> items;
            if (outbox.read_progress(&done).ok() && outbox.read(&items).ok()) {
                done_.insert(path, done);
                items_.insert(path, items);
            }
        }
    }
    polling_ = false;
    publish();
}

void WebhookSender::send(const QString &url, const QString &outbox, const WebhookItem &item)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("waga"));
    request.setRawHeader("X-Waga-Signature", webhook_signature(item.body, secret_));
    request.setRawHeader("X-Waga-Delivery", item.id.toUtf8());
    // A receiver that takes the connection and never answers must not hold
    // the lane for ever.
    request.setTransferTimeout(timing_.answer_ms);
    // A weighing goes only where the site said: a redirect is an answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = net_->post(request, item.body);
    lanes_[{url, outbox}].reply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, url, outbox, item, reply] { answered(url, outbox, item, reply); });
}

void WebhookSender::answered(const QString &url, const QString &outbox, const WebhookItem &item,
                             QNetworkReply *reply)
{
    reply->deleteLater();
    Lane &lane = lanes_[{url, outbox}];
    lane.reply = nullptr;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    const QByteArray answer = reply->readAll().left(2000);
    const WebhookOutbox box = WebhookOutbox::at(outbox);
    if (code >= 200 && code < 300) {
        const Result marked = box.mark_delivered(url, item.id);
        if (!marked.ok())
            failed(marked.error.text()); // sent again after a restart: at least once
        unsynced_.insert(outbox);
        done_[outbox][url].insert(item.id);
        lane.retry_ms = 0;
        lane.next_try = QDeadlineTimer();
        ++status_.delivered;
        status_.last_success = QDateTime::currentDateTime();
        compact_due_ = true;
    } else if (refuses_for_good(code)) {
        const QString words = QStringLiteral("HTTP %1 %2").arg(code).arg(QString::fromUtf8(answer));
        const Result kept = box.set_aside(url, item, words);
        if (kept.ok()) {
            done_[outbox][url].insert(item.id);
            lane.retry_ms = 0;
            lane.next_try = QDeadlineTimer();
            ++status_.set_aside;
            compact_due_ = true;
            failed(QStringLiteral("%1 refused %2 (%3): set aside in %4")
                       .arg(url, item.id, words, box.set_aside_path()));
        } else {
            failed(kept.error.text());
            lane.retry_ms = timing_.max_retry_ms;
            lane.next_try = QDeadlineTimer(lane.retry_ms);
        }
    } else {
        lane.retry_ms = lane.retry_ms == 0 ? timing_.first_retry_ms
                                           : qMin(lane.retry_ms * 2, timing_.max_retry_ms);
        lane.next_try = QDeadlineTimer(lane.retry_ms);
        failed(code ? QStringLiteral("%1: HTTP %2; next attempt in %3 s")
                          .arg(url)
                          .arg(code)
                          .arg(lane.retry_ms / 1000.0)
                    : QStringLiteral("%1: %2; next attempt in %3 s")
                          .arg(url, reply->errorString())
                          .arg(lane.retry_ms / 1000.0));
    }
    // The next body of the lane goes at once, from the bodies already read:
    // a backlog of hours is not read again for each body.
    if (lane.next_try.hasExpired()) {
        const QSet<QString> &taken = done_[outbox][url];
        for (const WebhookItem &next : std::as_const(items_[outbox]))
            if (!taken.contains(next.id)) {
                send(url, outbox, next);
                return;
            }
        QTimer::singleShot(0, this, &WebhookSender::poll);
    }
}
