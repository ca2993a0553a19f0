#include "core/remotelog/remote_log.h"

#include "core/remotelog/journal_anchor.h"
#include "core/remotelog/remote_config.h"
#include "core/remotelog/remote_log_worker.h"
#include "core/remotelog/remote_statements.h"

#include <QCoreApplication>
#include <QThread>

QString remote_log_status_text(const RemoteLogStatus &s)
{
    switch (s.state) {
    case RemoteLogStatus::Off:
        return QStringLiteral("Zdalny log: wyłączony");
    case RemoteLogStatus::Damaged:
        return QStringLiteral("Zdalny log: błąd konfiguracji: ") + s.last_error;
    case RemoteLogStatus::On:
        break;
    }
    const QString never = QStringLiteral("-");
    QString text =
        QStringLiteral("Zdalny log: ostatni zapis %1, oczekuje %2, pominięte zdarzenia %3")
            .arg(s.last_success.isValid()
                     ? s.last_success.toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss"))
                     : never)
            .arg(s.rows_waiting)
            .arg(s.events_dropped);
    if (s.last_error_time.isValid() &&
        (!s.last_success.isValid() || s.last_error_time >= s.last_success))
        text += QStringLiteral("; błąd %1: %2")
                    .arg(s.last_error_time.toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")),
                         s.last_error);
    return text;
}

RemoteLog::RemoteLog(Station &station, const QString &host, int timeout_s, QObject *parent)
    : QObject(parent), station_(station), timeout_s_(timeout_s), outbox_(station.data.dir, host),
      weight_busy_(std::make_shared<std::atomic_bool>(false)),
      pending_events_(std::make_shared<std::atomic_int>(0))
{
    qRegisterMetaType<RemoteLogStatus>();
}

RemoteLog::~RemoteLog()
{
    if (!thread_)
        return;
    // Behind everything already asked for, so the closing event still goes
    // out; each step is bounded by the time-outs.
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, t = thread_] {
            w->stop();
            t->quit();
        },
        Qt::QueuedConnection);
    if (!thread_->wait(QDeadlineTimer(std::chrono::seconds(2 * timeout_s_ + 2)))) {
        // A server that holds a statement beyond its time-out must not keep
        // the program from ending; the outbox keeps any unconfirmed row.
        thread_->terminate();
        thread_->wait();
    }
    delete worker_;
}

void RemoteLog::remote_config_load()
{
    RemoteConfig config;
    QString error;
    const RemoteConfigStatus read =
        remote_config_read(station_.data.file(RemoteConfig::file_name()), &config, &error);
    if (read != RemoteConfigStatus::Loaded) {
        status_.state =
            read == RemoteConfigStatus::Missing ? RemoteLogStatus::Off : RemoteLogStatus::Damaged;
        status_.last_error = error;
        emit status_changed();
        return;
    }
    status_.state = RemoteLogStatus::On;
    status_.last_error.clear();
    if (!thread_) {
        thread_ = new QThread(this);
        thread_->setObjectName(QStringLiteral("remote log"));
        worker_ = new RemoteLogWorker(outbox_, timeout_s_);
        worker_->moveToThread(thread_);
        connect(worker_, &RemoteLogWorker::status_changed, this, &RemoteLog::on_worker_status);
        connect(worker_, &RemoteLogWorker::period_loaded, this,
                [this](int seconds) { period_ = qMax(0, seconds); });
        thread_->start();
        post_configuration(config);
        // Rows an earlier run could not deliver go first, in their order.
        QList<OutboxRow> rows;
        int unreadable = 0;
        const Result r = outbox_.read(&rows, &unreadable);
        if (r.failed())
            outbox_error_ = r.error.text();
        else if (unreadable > 0)
            outbox_error_ = QStringLiteral("%1: %2 unreadable lines left in the file")
                                .arg(outbox_.path())
                                .arg(unreadable);
        if (!outbox_error_.isEmpty()) {
            status_.last_error = outbox_error_;
            status_.last_error_time = QDateTime::currentDateTime();
        }
        for (const OutboxRow &row : rows)
            QMetaObject::invokeMethod(
                worker_, [w = worker_, row] { w->add_weighing(row); }, Qt::QueuedConnection);
        status_.rows_waiting = int(rows.size());
    } else {
        post_configuration(config);
    }
    emit status_changed();
}

void RemoteLog::post_configuration(const RemoteConfig &config)
{
    const QString connection = remote_connection_string(config);
    QMetaObject::invokeMethod(
        worker_, [w = worker_, connection] { w->configure(connection); }, Qt::QueuedConnection);
}

void RemoteLog::remote_log_event(int event_id, const QString &info, double value)
{
    if (!worker_)
        return;
    if (pending_events_->load() >= kMaxPendingEvents) {
        ++events_dropped_here_;
        ++status_.events_dropped;
        emit status_changed();
        return;
    }
    const SqlStatement statement = event_statement(station_.clock->now(), event_id, info, value);
    ++*pending_events_;
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, statement, pending = pending_events_] {
            --*pending;
            w->log_event(statement);
        },
        Qt::QueuedConnection);
}

void RemoteLog::remote_log_weighing(const w_record &record)
{
    if (!worker_)
        return;
    OutboxRow row;
    row.id = station_.clock->now().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
             QStringLiteral("-%1-%2").arg(QCoreApplication::applicationPid()).arg(++sequence_);
    row.values = weighing_values(record);
    // On disk before the attempt: a row the server never confirmed is sent
    // again at the next start, even after a crash.
    const Result written = outbox_.append(row);
    if (!written.ok()) {
        outbox_error_ = written.error.text();
        status_.last_error = outbox_error_;
        status_.last_error_time = QDateTime::currentDateTime();
    }
    ++status_.rows_waiting;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, row] { w->add_weighing(row); }, Qt::QueuedConnection);
    // The journal's anchor goes with it, once: a lost one leaves the last
    // one the server has.
    if (const std::optional<SqlStatement> head = journal_head_statement(station_.data.dir))
        QMetaObject::invokeMethod(
            worker_, [w = worker_, statement = *head] { w->log_event(statement); },
            Qt::QueuedConnection);
    emit status_changed();
}

void RemoteLog::remote_log_current_weight(const QString &display_text)
{
    if (!worker_)
        return;
    // P × 1.01088 s between updates, the old timer's day fraction of 1.17e-5.
    if (weight_sent_ && since_weight_.elapsed() < (qint64(period_) * 101088 + 99) / 100)
        return;
    if (weight_busy_->load())
        return; // the previous update is still on its way
    weight_sent_ = true;
    since_weight_.start();
    weight_busy_->store(true);
    const SqlStatement statement = current_weight_statement(display_text);
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, statement, busy = weight_busy_] {
            w->update_current_weight(statement, busy);
        },
        Qt::QueuedConnection);
}

void RemoteLog::on_worker_status(const RemoteLogStatus &worker)
{
    const RemoteLogStatus before = status_;
    status_.last_success = worker.last_success;
    status_.rows_waiting = worker.rows_waiting;
    status_.events_dropped = worker.events_dropped + events_dropped_here_;
    if (worker.last_error_time.isValid() &&
        (!status_.last_error_time.isValid() || worker.last_error_time > status_.last_error_time)) {
        status_.last_error = worker.last_error;
        status_.last_error_time = worker.last_error_time;
    }
    if (!(status_ == before))
        emit status_changed();
}
