#include "core/bdo/bdo_worker.h"

BdoWorker::BdoWorker(const BdoSite &site, const QString &data_dir, const QString &host,
                     BdoClient *client)
    : site_(site), outbox_(data_dir, host), client_(client)
{
}

void BdoWorker::start()
{
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &BdoWorker::send_waiting);
    QList<PendingConfirmation> rows;
    outbox_.recover(&rows);
    send_waiting();
}

void BdoWorker::stop()
{
    stopping_ = true;
    if (retry_)
        retry_->stop();
}

template <typename Call> BdoAnswer BdoWorker::with_token(Call call)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (token_.isEmpty()) {
            const BdoAnswer t = client_->token(site_.address, site_.client_id, site_.client_secret,
                                               site_.place_id, kTimeoutMs);
            if (t.kind != BdoAnswer::Done)
                return t;
            token_ = t.token;
        }
        const BdoAnswer a = call();
        if (a.kind != BdoAnswer::Unauthorised)
            return a;
        token_.clear();
    }
    return {BdoAnswer::Unauthorised, QString::fromUtf8("BDO nie przyjmuje tokenu dostępu"), {}, {}};
}

void BdoWorker::send_waiting()
{
    // An exchange waits in an event loop of its own, where the next call
    // may arrive: it is kept for when this round ends, so no confirmation
    // is sent while its first sending still waits for the answer.
    if (stopping_)
        return;
    if (sending_) {
        again_ = true;
        return;
    }
    sending_ = true;
    do {
        again_ = false;
        send_round();
    } while (again_);
    sending_ = false;
}

void BdoWorker::send_round()
{
    QList<PendingConfirmation> rows;
    const Result r = outbox_.waiting(&rows);
    QString error;
    if (!r.ok())
        error = r.error.text();
    for (const PendingConfirmation &c : std::as_const(rows)) {
        if (stopping_)
            return;
        const BdoConfirmation confirmation{c.card_id, c.mass_mg(), c.remarks()};
        const BdoAnswer a = with_token(
            [&] { return client_->confirm(site_.address, token_, confirmation, kTimeoutMs); });
        if (a.kind == BdoAnswer::Done) {
            const Result m = outbox_.mark_sent(c);
            if (!m.ok()) {
                error = m.error.text();
                break;
            }
            emit sent(c);
        } else if (a.kind == BdoAnswer::Refused) {
            const Result m = outbox_.set_aside(c, a.words);
            if (!m.ok()) {
                error = m.error.text();
                break;
            }
            emit set_aside(c, a.words);
        } else {
            // Down or not letting us in: everything waits, in order.
            error = a.words;
            break;
        }
    }
    if (!error.isEmpty() && retry_ && !stopping_)
        retry_->start(kRetryMs);
    emit counts_changed(outbox_.counts(), error);
}

void BdoWorker::find(int request)
{
    const BdoAnswer a =
        with_token([&] { return client_->awaiting_receipt(site_.address, token_, kTimeoutMs); });
    if (a.kind != BdoAnswer::Done) {
        emit found(request, {}, a.words);
        return;
    }
    emit found(request, a.cards, {});
}
