#include "core/mail/mail_worker.h"

#include "core/mail/mail_template.h"
#include "core/mail/smtp_client.h"

#include <QMetaObject>
#include <QSet>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

MailWorker::MailWorker(MailSetup setup)
    : setup_(std::move(setup)), outbox_(setup_.data_dir, setup_.host),
      lock_(setup_.data_dir, QStringLiteral("poczta_") + mail_host_stem(setup_.host))
{
}

MailWorker::~MailWorker() = default;

void MailWorker::start()
{
    // Drawing a page and encrypting it take whole milliseconds of a core: on
    // a station's two cores they would take them from the window's thread,
    // which must answer within 20 ms. Linux gives each thread its own nice
    // value: this one yields to the window and still runs when the window
    // has nothing to do, which is nearly always.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &MailWorker::send_waiting);
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &MailWorker::send_waiting);
    poll_->start(setup_.poll_ms);
    send_waiting();
}

void MailWorker::stop()
{
    stopping_ = true;
    if (retry_)
        retry_->stop();
    if (poll_)
        poll_->stop();
}

void MailWorker::publish(const QString &text)
{
    if (text == status_)
        return;
    status_ = text;
    emit status_changed(text);
}

void MailWorker::send_waiting()
{
    if (stopping_)
        return;
    if (!round() && !stopping_)
        retry_->start(setup_.retry_ms);
}

bool MailWorker::round()
{
    if (!setup_.account.configured()) {
        publish(QString::fromUtf8("poczta: brak serwera w pliku stanowiska"));
        return true;
    }
    if (!lock_.held() && !lock_.try_take()) {
        publish(QString::fromUtf8("poczta: wysyła inny program (%1)").arg(lock_.holder()));
        return false;
    }
    // Only what the stations appended since the last round is read under
    // the folder's lock; the mails not settled yet are kept here.
    QList<MailItem> fresh;
    if (const Result r = outbox_.read_since(&read_to_, &fresh); !r.ok()) {
        publish(QString::fromUtf8("poczta: ") + r.error.text());
        return false;
    }
    // A line there twice is one mail (one settled meanwhile leaves below by
    // its mark).
    QSet<QString> ids;
    for (const MailItem &item : std::as_const(pending_))
        ids.insert(item.id);
    for (const MailItem &item : std::as_const(fresh))
        if (!ids.contains(item.id)) {
            ids.insert(item.id);
            pending_.append(item);
        }
    QHash<QString, MailOutcome> states;
    if (const Result r = outbox_.read_states(&states); !r.ok()) {
        publish(QString::fromUtf8("poczta: ") + r.error.text());
        return false;
    }
    // Mails settled (by an earlier round, or another run) leave the list,
    // counted for the status.
    pending_.removeIf([&](const MailItem &item) {
        const MailState state = states.value(item.id).state;
        settled_refused_ += state == MailState::Refused ? 1 : 0;
        settled_unknown_ += state == MailState::Unknown ? 1 : 0;
        return state == MailState::Sent || state == MailState::Refused ||
               state == MailState::Unknown;
    });
    const QList<MailItem> items = pending_;
    MailTemplate words;
    if (const Result r = read_mail_template(setup_.data_dir, &words); !r.ok()) {
        publish(QString::fromUtf8("poczta: ") + r.error.text());
        return false;
    }
    int refused = settled_refused_, unknown = settled_unknown_;
    bool whole = true;
    for (const MailItem &item : std::as_const(items)) {
        const MailOutcome was = states.value(item.id);
        if (was.state == MailState::Refused)
            ++refused;
        if (was.state == MailState::Unknown)
            ++unknown;
        if (was.state == MailState::Sent || was.state == MailState::Refused ||
            was.state == MailState::Unknown)
            continue;
        if (was.state == MailState::Sending) {
            // Handed to the server by a program that ended before its answer.
            outbox_.mark(item.id, MailState::Unknown, setup_.clock->now(),
                         QString::fromUtf8("wysyłanie przerwane przed odpowiedzią serwera"));
            ++unknown;
            continue;
        }
        if (stopping_)
            return true;
        w_record record;
        if (!parse_record(item.record, &record)) {
            outbox_.mark(item.id, MailState::Refused, setup_.clock->now(),
                         QString::fromUtf8("nieczytelny wiersz ważenia w kolejce poczty"));
            ++refused;
            continue;
        }
        QByteArray pdf;
        QString file_name, error;
        if (!setup_.render || !setup_.render(record, &pdf, &file_name, &error)) {
            // Drawing needs nothing from outside: a failure is this
            // machine's (a full disk, a missing font) and may pass.
            if (was.words != error)
                outbox_.mark(item.id, MailState::Waiting, setup_.clock->now(), error);
            whole = false;
            continue;
        }
        if (item.correction)
            file_name.insert(file_name.lastIndexOf(QLatin1Char('.')), QStringLiteral("_korekta"));
        const FilledMail filled =
            fill_mail_template(words, record, setup_.decimals, setup_.unit, item.correction);
        MailMessage message;
        message.from = setup_.account.sender;
        message.to = item.addresses;
        message.subject = filled.subject;
        message.body = filled.body;
        message.attachment_name = file_name;
        message.attachment = pdf;
        message.message_id = item.id + QLatin1Char('@') + mail_host_stem(setup_.host);
        // On disk before the server sees a byte: a crash from here on never
        // sends it again unasked.
        if (const Result r = outbox_.mark(item.id, MailState::Sending, setup_.clock->now());
            !r.ok()) {
            publish(QString::fromUtf8("poczta: ") + r.error.text());
            return false;
        }
        const SmtpOutcome outcome = send_mail(setup_.account, message, &stopping_);
        const QDateTime now = setup_.clock->now();
        switch (outcome.kind) {
        case SmtpOutcome::Sent:
            outbox_.mark(item.id, MailState::Sent, now, outcome.words);
            emit sent(item.id);
            break;
        case SmtpOutcome::Refused:
            outbox_.mark(item.id, MailState::Refused, now, outcome.words);
            ++refused;
            break;
        case SmtpOutcome::Unknown:
            outbox_.mark(item.id, MailState::Unknown, now, outcome.words);
            ++unknown;
            break;
        case SmtpOutcome::Failed:
            outbox_.mark(item.id, MailState::Waiting, now, outcome.words);
            publish(
                QString::fromUtf8("poczta: serwer nie przyjął wiadomości: %1").arg(outcome.words));
            // The server (or the way to it) is down: the rest waits with
            // this one, in their order.
            return false;
        }
    }
    QStringList parts;
    if (refused > 0)
        parts << QString::fromUtf8("odrzucone: %1").arg(refused);
    if (unknown > 0)
        parts << QString::fromUtf8("bez odpowiedzi serwera: %1").arg(unknown);
    publish(parts.isEmpty() ? QStringLiteral("poczta: wysłane")
                            : QStringLiteral("poczta: ") + parts.join(QStringLiteral(", ")));
    return whole;
}

MailLink::MailLink(MailSetup setup, QObject *parent) : QObject(parent)
{
    thread_.setObjectName(QStringLiteral("poczta"));
    worker_ = new MailWorker(std::move(setup));
    worker_->moveToThread(&thread_);
    connect(worker_, &MailWorker::sent, this, &MailLink::sent);
    connect(worker_, &MailWorker::status_changed, this, [this](const QString &text) {
        status_ = text;
        emit status_changed(text);
    });
}

MailLink::~MailLink()
{
    // Ends a transfer under way at once; its mail stays marked as handed
    // over when it had gone whole, else waits for the next run.
    worker_->stopping() = true;
    if (thread_.isRunning()) {
        QMetaObject::invokeMethod(worker_, &MailWorker::stop, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    delete worker_;
}

void MailLink::start()
{
    if (thread_.isRunning())
        return;
    thread_.start();
    QMetaObject::invokeMethod(worker_, &MailWorker::start);
}

void MailLink::wake()
{
    QMetaObject::invokeMethod(worker_, &MailWorker::send_waiting);
}
