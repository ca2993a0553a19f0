#include "core/serve/webhook_sender.h"

#include "core/webhooks/webhook_config.h"
#include "core/weighing/weighing_json.h"

#include <QFileInfo>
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

// An answer that says the address itself is wrong, whatever is sent: it
// does not mend itself, and left alone it would be tried for ever.
bool address_wrong(int code)
{
    return (code >= 300 && code < 400) || code == 404;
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

void WebhookSender::failed_at(const QString &url, const QString &why)
{
    failed(why);
    WebhookAddressState &a = addresses_[url];
    a.last_error = why;
    a.last_error_time = status_.last_error_time;
}

void WebhookSender::keep_states()
{
    QList<WebhookAddressState> states;
    for (const QString &url : std::as_const(urls_)) {
        WebhookAddressState a = addresses_.value(url);
        a.url = url;
        states.append(a);
    }
    if (states == states_written_)
        return;
    WebhookStates file;
    file.written = QDateTime::currentDateTime();
    file.addresses = states;
    if (const Result r = webhook_states_write(data_dir_, file); !r.ok()) {
        failed(r.error.text());
        return;
    }
    states_written_ = states;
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
    if (!states_read_) {
        // The counts and a run of wrong answers go on across restarts: the
        // days an address has been wrong are not forgotten by a restart.
        WebhookStates kept;
        if (webhook_states_read(data_dir_, &kept).ok())
            for (const WebhookAddressState &a : std::as_const(kept.addresses))
                addresses_.insert(a.url, a);
        states_read_ = true;
    }
    // An address set aside is tried anew once the site's set-up is saved
    // after it was set aside: someone has looked at it.
    const QDateTime config_saved =
        QFileInfo(data_dir_ + QLatin1Char('/') + WebhookConfig::file_name()).lastModified();
    for (auto it = addresses_.begin(); it != addresses_.end(); ++it)
        if (it->stopped() && config_saved.isValid() && config_saved > it->stopped_at) {
            it->stopped_at = {};
            it->stopped_reason.clear();
            it->failing_since = {};
        }
    QHash<QString, int> waiting_at;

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
                    ++waiting_at[url];
                    if (!first)
                        first = &item;
                }
            if (!first || addresses_.value(url).stopped())
                continue;
            all_sent = false;
            Lane &lane = lanes_[{url, path}];
            if (!lane.reply && lane.next_try.hasExpired())
                send(url, path, *first);
        }
    }
    status_.waiting = waiting;
    for (const QString &url : std::as_const(urls_))
        addresses_[url].waiting = waiting_at.value(url);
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
    keep_states();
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
        WebhookAddressState &a = addresses_[url];
        ++a.delivered;
        a.waiting = std::max(0, a.waiting - 1);
        a.last_delivery = status_.last_success;
        a.failing_since = {};
    } else if (refuses_for_good(code)) {
        const QString words = QStringLiteral("HTTP %1 %2").arg(code).arg(QString::fromUtf8(answer));
        const Result kept = box.set_aside(url, item, words);
        if (kept.ok()) {
            done_[outbox][url].insert(item.id);
            lane.retry_ms = 0;
            lane.next_try = QDeadlineTimer();
            ++status_.set_aside;
            compact_due_ = true;
            ++addresses_[url].set_aside;
            failed_at(url, QStringLiteral("%1 refused %2 (%3): set aside in %4")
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
        failed_at(url, code ? QStringLiteral("%1: HTTP %2; next attempt in %3 s")
                                  .arg(url)
                                  .arg(code)
                                  .arg(lane.retry_ms / 1000.0)
                            : QStringLiteral("%1: %2; next attempt in %3 s")
                                  .arg(url, reply->errorString())
                                  .arg(lane.retry_ms / 1000.0));
        WebhookAddressState &a = addresses_[url];
        if (!address_wrong(code)) {
            a.failing_since = {};
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            if (!a.failing_since.isValid())
                a.failing_since = now;
            if (a.stopped())
                return; // an attempt of another lane, sent before it was set aside
            if (a.failing_since.msecsTo(now) >= timing_.give_up_ms) {
                a.stopped_at = now;
                const qint64 day = 24LL * 3600 * 1000;
                const QString bound =
                    timing_.give_up_ms >= day
                        ? QStringLiteral("%1 days").arg(double(timing_.give_up_ms) / day)
                        : QStringLiteral("%1 s").arg(double(timing_.give_up_ms) / 1000);
                a.stopped_reason =
                    QStringLiteral("answered HTTP %1 to every attempt since %2, more than %3: "
                                   "set aside, its weighings wait in the outboxes; save "
                                   "webhooki.ini again to send to it anew")
                        .arg(code)
                        .arg(json_time_text(a.failing_since), bound);
                failed(QStringLiteral("%1: %2").arg(url, a.stopped_reason));
                return; // nothing more goes to it
            }
        }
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
