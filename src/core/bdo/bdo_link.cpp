#include "core/bdo/bdo_link.h"

#include "core/bdo/bdo_module.h"
#include "core/bdo/bdo_worker.h"

#include <QMetaObject>

#include <memory>

BdoLink::BdoLink(const BdoSite &site, const QString &data_dir, const QString &host, QObject *parent)
    : QObject(parent), site_(site), data_dir_(data_dir), host_(host), outbox_(data_dir, host)
{
    thread_.setObjectName(QStringLiteral("bdo"));
}

BdoLink::~BdoLink()
{
    if (worker_)
        QMetaObject::invokeMethod(worker_, &BdoWorker::stop, Qt::BlockingQueuedConnection);
    // Quitting ends the event loop an exchange waits in as well, so the
    // worker comes back at once. It is deleted only once its thread is
    // gone: deleted there, it could go while a call of its own still waits
    // for an answer.
    thread_.quit();
    thread_.wait();
    delete worker_;
}

bool BdoLink::start(QString *why)
{
    if (worker_)
        return true;
    BdoClient *client = bdo_client(why);
    if (!client)
        return false;
    worker_ = new BdoWorker(site_, data_dir_, host_, client);
    worker_->moveToThread(&thread_);
    connect(worker_, &BdoWorker::sent, this, &BdoLink::sent);
    connect(worker_, &BdoWorker::set_aside, this, &BdoLink::set_aside);
    connect(worker_, &BdoWorker::counts_changed, this, &BdoLink::counts_changed);
    thread_.start();
    QMetaObject::invokeMethod(worker_, &BdoWorker::start);
    return true;
}

void BdoLink::find_cards(QObject *context,
                         std::function<void(const QList<BdoCard> &, const QString &)> done)
{
    if (!worker_) {
        QMetaObject::invokeMethod(
            context, [done] { done({}, QString::fromUtf8("BDO nie jest uruchomione")); },
            Qt::QueuedConnection);
        return;
    }
    const int request = ++next_request_;
    // Gone with the context when it goes first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(worker_, &BdoWorker::found, context,
                          [request, done, connection](int answered, const QList<BdoCard> &cards,
                                                      const QString &error) {
                              if (answered != request)
                                  return;
                              QObject::disconnect(*connection);
                              done(cards, error);
                          });
    QMetaObject::invokeMethod(worker_, [w = worker_, request] { w->find(request); });
}

Result BdoLink::confirm(const WasteReceipt &weighing, const BdoCard &card)
{
    const QString refusal = no_card_now(weighing);
    if (!refusal.isEmpty()) {
        StoreError error;
        error.message = refusal;
        return Result::failed(error);
    }
    return confirm(confirmation_for(weighing, card));
}

QString BdoLink::no_card_now(const WasteReceipt &weighing) const
{
    if (const QString refusal = card_refusal(weighing); !refusal.isEmpty())
        return refusal;
    const QString &document = weighing.document;
    // Taken first: the outcome is written before the row leaves the outbox.
    QList<BdoOutcome> outcomes;
    Result r = read_bdo_outcomes(data_dir_, &outcomes);
    if (!r.ok())
        return r.error.text();
    for (const BdoOutcome &o : std::as_const(outcomes))
        if (o.document == document && o.sent)
            return QString::fromUtf8("Karta %1 ważenia %2 jest już potwierdzona w BDO; "
                                     "potwierdzenie cofa się tylko w BDO")
                .arg(o.card_number, document);
    // Every station's outbox: the weighing may have been given its card on
    // another one.
    for (const QString &host : bdo_outbox_hosts(data_dir_)) {
        const BdoOutbox outbox(data_dir_, host);
        QList<PendingConfirmation> waiting;
        if (r = outbox.waiting(&waiting); !r.ok())
            return r.error.text();
        QHash<QString, QDateTime> unknown;
        for (const PendingConfirmation &c : std::as_const(waiting)) {
            if (c.document != document)
                continue;
            if (r = outbox.unknown(&unknown); !r.ok())
                return r.error.text();
            // Sent, and BDO may have taken it: another card now could put
            // the weighing's mass on two cards.
            if (unknown.contains(c.id))
                return QString::fromUtf8("Potwierdzenie karty %1 ważenia %2 wysłano do BDO, ale "
                                         "odpowiedź nie doszła; stan karty jest sprawdzany w "
                                         "BDO, do tego czasu nie można wybrać innej karty")
                    .arg(c.card_number, document);
            return QString::fromUtf8("Potwierdzenie karty %1 ważenia %2 czeka na wysłanie do BDO")
                .arg(c.card_number, document);
        }
    }
    return {};
}

Result BdoLink::confirm(const PendingConfirmation &confirmation)
{
    const Result r = outbox_.add(confirmation);
    if (r.ok() && worker_)
        QMetaObject::invokeMethod(worker_, &BdoWorker::send_waiting);
    return r;
}
