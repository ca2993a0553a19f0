#include "core/bdo/bdo_worker.h"

BdoWorker::BdoWorker(const BdoSite &site, const QString &data_dir, const QString &host,
                     BdoClient *client)
    : site_(site), outbox_(data_dir, host), client_(client),
      lock_(data_dir, QStringLiteral("bdo_") + host)
{
}

void BdoWorker::start()
{
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &BdoWorker::send_waiting);
    QList<PendingConfirmation> rows;
    outbox_.recover(&rows);
    outbox_.compact_unknown();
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
    BdoAnswer a;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool fresh = false;
        if (token_.isEmpty()) {
            const BdoAnswer t = client_->token(site_.address, site_.client_id, site_.client_secret,
                                               site_.place_id, site_.timeout_ms);
            if (t.kind != BdoAnswer::Done)
                return t;
            token_ = t.token;
            fresh = true;
        }
        a = call();
        if (a.kind == BdoAnswer::Forbidden && fresh)
            break;
        if (a.kind != BdoAnswer::Unauthorised && a.kind != BdoAnswer::Forbidden)
            return a;
        token_.clear();
    }
    if (a.kind == BdoAnswer::Forbidden) {
        // Not the token's fault: the database will not let this client do it.
        a.kind = BdoAnswer::Refused;
        return a;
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
    // A round that ended short waits for its retry: asked at once, a card
    // whose answer was lost might not show yet what became of it.
    bool whole = true;
    do {
        again_ = false;
        whole = send_round();
    } while (again_ && whole);
    sending_ = false;
}

bool BdoWorker::send_round()
{
    // One sender per outbox: the station's program and `waga bdo resend`
    // would otherwise both send a row, and the second sending, refused as
    // a card no longer awaiting, could be recorded refused.
    if (!lock_.try_take()) {
        const QString error =
            QString::fromUtf8("potwierdzenia tego stanowiska wysyła inny proces: %1")
                .arg(lock_.holder());
        if (retry_ && !stopping_)
            retry_->start(kRetryMs);
        emit counts_changed(outbox_.counts(), error);
        return false;
    }
    QString error;
    // Outcomes known but not written yet go first; their rows are sent no
    // more, whatever the outbox says.
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (stopping_)
            return false;
        if (!write(*it, &error))
            break;
        it = unwritten_.erase(it);
    }
    QList<PendingConfirmation> rows;
    QHash<QString, QDateTime> unknown;
    if (error.isEmpty()) {
        Result r = outbox_.waiting(&rows);
        if (r.ok())
            r = outbox_.unknown(&unknown);
        if (!r.ok()) {
            // Not knowing which rows are unknown, none is sent.
            error = r.error.text();
            rows.clear();
        }
    }
    for (const PendingConfirmation &c : std::as_const(rows)) {
        if (stopping_)
            return false;
        if (unwritten_.contains(c.id))
            continue;
        const bool was_unknown = unknown.contains(c.id);
        if (was_unknown) {
            const CardState state = ask(c);
            if (state.kind == CardState::Taken) {
                if (!settle(c, true, state.words, &error))
                    break;
                continue;
            }
            if (state.kind == CardState::NotListed) {
                error = state.words;
                continue;
            }
            if (state.kind == CardState::Failed) {
                error = state.words;
                break;
            }
        }
        const BdoConfirmation confirmation{c.card_kind, c.card_id, c.mass_mg(), c.remarks()};
        // Unknown from before its first sending (a crash while it waits for
        // the answer leaves it unknown too); not sent when that cannot be
        // written.
        bool put = false;
        const BdoAnswer a = with_token([&] {
            if (!put) {
                if (const Result m = outbox_.mark_unknown(c); !m.ok())
                    return BdoAnswer{BdoAnswer::Unreachable, m.error.text(), {}, {}};
                put = true;
            }
            return client_->confirm(site_.address, token_, confirmation, site_.timeout_ms);
        });
        if (a.kind == BdoAnswer::Done) {
            if (!settle(c, true, {}, &error))
                break;
            continue;
        }
        if (a.kind == BdoAnswer::Refused) {
            if (was_unknown) {
                // An earlier sending, late, may have been taken after the
                // card's state was read: then this refusal is of a card
                // confirmed already, by us.
                const CardState state = ask(c);
                if (state.kind == CardState::Taken) {
                    if (!settle(c, true, state.words, &error))
                        break;
                    continue;
                }
                if (state.kind != CardState::Awaits) {
                    error = state.words;
                    continue;
                }
            }
            if (!settle(c, false, a.words, &error))
                break;
            continue;
        }
        // Down, or not letting us in: everything waits, in order. A sending
        // that may have reached the database stays unknown; one that did not
        // waits as before, unless an earlier one may still be under way.
        if (put && a.kind != BdoAnswer::NoAnswer && !was_unknown)
            outbox_.clear_unknown(c);
        error = a.words;
        break;
    }
    if (!error.isEmpty() && retry_ && !stopping_)
        retry_->start(kRetryMs);
    else if (retry_ && !stopping_ && !retry_->isActive())
        // Rows another process put back (`waga bdo resend`) go out too.
        retry_->start(kIdlePollMs);
    const BdoCounts counts = outbox_.counts();
    if (error.isEmpty() && counts.waiting == 0)
        outbox_.compact_unknown();
    emit counts_changed(counts, error);
    return error.isEmpty();
}

BdoWorker::CardState BdoWorker::ask(const PendingConfirmation &c)
{
    const BdoAnswer a = with_token([&] {
        return client_->card(site_.address, token_, c.card_kind, c.card_id, site_.timeout_ms);
    });
    if (a.kind != BdoAnswer::Done)
        return {CardState::Failed, QString::fromUtf8("nie można sprawdzić w BDO stanu karty %1: %2")
                                       .arg(c.card_number, a.words)};
    if (a.cards.isEmpty())
        return {CardState::NotListed,
                QString::fromUtf8("BDO nie podaje karty %1 wśród kart tego miejsca; wynik "
                                  "jej potwierdzenia pozostaje nieznany")
                    .arg(c.card_number)};
    const QString status = a.cards.first().status;
    if (status == QLatin1String(kBdoAwaitingReceipt))
        return {CardState::Awaits, {}};
    return {CardState::Taken,
            QString::fromUtf8("odpowiedź BDO nie doszła; stan karty w BDO: %1").arg(status)};
}

bool BdoWorker::settle(const PendingConfirmation &confirmation, bool sent, const QString &words,
                       QString *error)
{
    Outcome outcome{confirmation, sent, words, false};
    if (write(outcome, error))
        return true;
    unwritten_.insert(confirmation.id, outcome);
    return false;
}

bool BdoWorker::write(Outcome &outcome, QString *error)
{
    if (!outcome.recorded) {
        const Result r = outbox_.record_outcome(outcome.confirmation, outcome.sent, outcome.words);
        if (!r.ok()) {
            *error = r.error.text();
            return false;
        }
        outcome.recorded = true;
    }
    const Result r = outbox_.close(outcome.confirmation, outcome.sent, outcome.words);
    if (!r.ok()) {
        *error = r.error.text();
        return false;
    }
    if (outcome.sent)
        emit sent(outcome.confirmation);
    else
        emit set_aside(outcome.confirmation, outcome.words);
    return true;
}

void BdoWorker::find(int request)
{
    const BdoAnswer a = with_token(
        [&] { return client_->awaiting_receipt(site_.address, token_, site_.timeout_ms); });
    if (a.kind != BdoAnswer::Done) {
        emit found(request, {}, a.words);
        return;
    }
    emit found(request, a.cards, {});
}
