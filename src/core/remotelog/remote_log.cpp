/*
 * RemoteLog lives on its owner's thread. It loads the configuration, recovers the outbox, and
 * starts a RemoteLogWorker on a QThread of its own, handing it work only through queued
 * invocations, which the worker runs in the order they were posted. It shares three atomics with
 * that work: `give_up_` (when to stop waiting while closing), `weight_busy_` (one current-weight
 * update in flight) and `pending_events_` (a bound on queued events). A weighing is first appended
 * to the outbox inside a data operation, and it is passed to the worker only once that operation
 * has committed. The status merges the worker's reports with counts kept here, and
 * remote_log_status_text renders it as Polish text.
 */
#include "core/remotelog/remote_log.h"

#include "core/operations/operations.h"
#include "core/remotelog/remote_config.h"
#include "core/remotelog/remote_log_worker.h"
#include "core/remotelog/remote_statements.h"

#include <QCoreApplication>
#include <QRandomGenerator>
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
    QString text = QStringLiteral("Zdalny log: ostatni zapis %1, oczekuje %2, pominięte zdarzenia "
                                  "%3, odłożone wiersze %4")
                       .arg(s.last_success.isValid()
                                ? s.last_success.toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss"))
                                : never)
                       .arg(s.rows_waiting)
                       .arg(s.events_dropped)
                       .arg(s.rows_set_aside);
    // An error is shown only if it is not older than the last success, so a later success hides
    // it; at equal times the error is still shown.
    if (s.last_error_time.isValid() &&
        (!s.last_success.isValid() || s.last_error_time >= s.last_success))
        text += QStringLiteral("; błąd %1: %2")
                    .arg(s.last_error_time.toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")),
                         s.last_error);
    return text;
}

RemoteLog::RemoteLog(Station &station, const QString &host, int timeout_s, QObject *parent)
    : QObject(parent), station_(station), timeout_s_(timeout_s), outbox_(station.data.dir, host),
      give_up_(std::make_shared<std::atomic<qint64>>(0)),
      weight_busy_(std::make_shared<std::atomic_bool>(false)),
      pending_events_(std::make_shared<std::atomic_int>(0)),
      run_token_(QString::number(QRandomGenerator::global()->generate(), 36))
{
    // The type is registered so it can travel in queued signals from the worker's thread.
    qRegisterMetaType<RemoteLogStatus>();
}

RemoteLog::~RemoteLog()
{
    if (!thread_)
        return;
    // Behind everything already asked for, so the closing event still goes
    // out when the server answers; past the close budget the worker stops
    // waiting for the server and sends nothing more. What was not sent stays
    // in the outbox.
    give_up_->store(QDeadlineTimer(kCloseBudgetMs).deadline());
    // The request is queued behind all earlier tasks, so they run before stop().
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, t = thread_] {
            w->stop();
            t->quit();
        },
        Qt::QueuedConnection);
    if (thread_->wait(QDeadlineTimer(kCloseWaitMs))) {
        delete worker_;
        return;
    }
    // Only a file call that hangs (a share gone away) keeps the worker now.
    // It is left to end with the process: ending a thread by force could
    // leave the outbox or the driver half-way.
    qWarning("remote log: the worker did not end in time; left behind");
    // Without a parent, this object's destruction no longer deletes the QThread that is still
    // running; the worker is not deleted either.
    thread_->setParent(nullptr);
}

// The thread is created on the first successful load only. A later load just posts the new
// configuration, and a failed one only changes the status.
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
        // Rows an earlier run could not deliver go first, in their order;
        // lines a crash cut short are set aside, never sent.
        QList<OutboxRow> rows;
        int torn = 0;
        // recover() returns the rows from an earlier run and counts torn lines; either kind of
        // trouble is kept in outbox_error_ and shown as the last error.
        const Result r = outbox_.recover(&rows, &torn);
        if (r.failed())
            outbox_error_ = r.error.text();
        else if (torn > 0)
            outbox_error_ = QStringLiteral("%1: %2 unreadable lines set aside in %3")
                                .arg(outbox_.path())
                                .arg(torn)
                                .arg(outbox_.set_aside_path());
        if (!outbox_error_.isEmpty()) {
            status_.last_error = outbox_error_;
            status_.last_error_time = QDateTime::currentDateTime();
        }
        status_.rows_set_aside = outbox_.set_aside_count();
        worker_ = new RemoteLogWorker(outbox_, timeout_s_, give_up_);
        worker_->moveToThread(thread_);
        connect(worker_, &RemoteLogWorker::status_changed, this, &RemoteLog::on_worker_status);
        connect(worker_, &RemoteLogWorker::period_loaded, this,
                [this](int seconds) { period_ = qMax(0, seconds); });
        worker_->set_rows_set_aside(status_.rows_set_aside);
        // The configuration is posted before the recovered rows, so the worker has its connection
        // string when the rows arrive.
        thread_->start();
        post_configuration(config);
        if (!rows.isEmpty())
            QMetaObject::invokeMethod(
                worker_, [w = worker_, rows] { w->add_weighings(rows); }, Qt::QueuedConnection);
        // This count stands until the worker's first status report replaces it.
        status_.rows_waiting = int(rows.size());
    } else {
        post_configuration(config);
    }
    emit status_changed();
}

void RemoteLog::post_configuration(const RemoteConfig &config)
{
    const QString connection = remote_connection_string(config);
    // site_ is kept here because event and weight statements are built on this thread.
    site_ = config.site;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, connection, site = site_] { w->configure(connection, site); },
        Qt::QueuedConnection);
}

void RemoteLog::remote_log_event(int event_id, const QString &info, double value)
{
    if (!worker_)
        return;
    // The counter is raised here and lowered on the worker's thread when the task starts. For
    // example, at kMaxPendingEvents the event is dropped and counted in events_dropped_here_,
    // which on_worker_status adds to the worker's own count.
    if (pending_events_->load() >= kMaxPendingEvents) {
        ++events_dropped_here_;
        ++status_.events_dropped;
        emit status_changed();
        return;
    }
    // The time stamp is taken when the event happens, not when it is sent.
    const SqlStatement statement =
        event_statement(site_, station_.clock->now(), event_id, info, value);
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
    const Result written =
        run_data_operation(station_.data.dir, QStringLiteral("zdalny log"), DataChange::OneFile,
                           [&] { return stage_weighing(record); });
    // The rows go to the worker only once the data operation has succeeded.
    if (written.ok())
        weighing_committed();
}

Result RemoteLog::stage_weighing(const w_record &record)
{
    // What an earlier operation staged and never committed stays out.
    staged_.clear();
    if (!worker_)
        return Result::done(0);
    OutboxRow row;
    // The row's id is its key at the server: a row is taken there at most
    // once, however often it is sent.
    row.id = station_.clock->now().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
             QStringLiteral("-%1-%2-%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(run_token_)
                 .arg(++sequence_);
    row.values = weighing_values(record);
    const Result written = outbox_.append(row);
    if (!written.ok()) {
        outbox_error_ = written.error.text();
        status_.last_error = outbox_error_;
        status_.last_error_time = QDateTime::currentDateTime();
        emit status_changed();
        return written;
    }
    staged_.append(row);
    return Result::done(1);
}

void RemoteLog::weighing_committed()
{
    if (!worker_ || staged_.isEmpty())
        return;
    // exchange() empties staged_, so a second call sends nothing twice.
    const QList<OutboxRow> rows = std::exchange(staged_, {});
    status_.rows_waiting += int(rows.size());
    QMetaObject::invokeMethod(
        worker_, [w = worker_, rows] { w->add_weighings(rows); }, Qt::QueuedConnection);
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
    // The worker receives the flag and is expected to clear it when the update is finished, which
    // lets the next one through.
    weight_busy_->store(true);
    const SqlStatement statement = current_weight_statement(site_, display_text);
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
    status_.rows_set_aside = worker.rows_set_aside;
    status_.events_dropped = worker.events_dropped + events_dropped_here_;
    // The worker's error replaces the current one only if it is newer, so an outbox error noted
    // here is not hidden by an older error from the worker.
    if (worker.last_error_time.isValid() &&
        (!status_.last_error_time.isValid() || worker.last_error_time > status_.last_error_time)) {
        status_.last_error = worker.last_error;
        status_.last_error_time = worker.last_error_time;
    }
    // The signal is emitted only when something visible changed.
    if (!(status_ == before))
        emit status_changed();
}
