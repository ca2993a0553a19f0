#include "core/remotelog/remote_log_worker.h"

RemoteLogWorker::RemoteLogWorker(const RemoteOutbox &outbox, int timeout_s)
    : timeout_s_(timeout_s), db_(std::make_unique<OdbcConnection>()), outbox_(outbox),
      quiet_until_(QDeadlineTimer(0))
{
    status_.state = RemoteLogStatus::On;
}

RemoteLogWorker::~RemoteLogWorker() = default;

void RemoteLogWorker::configure(const QString &connection_string)
{
    connection_string_ = connection_string;
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, &RemoteLogWorker::flush);
    }
    QString error;
    QList<QStringList> rows;
    if (!ready(&error)) {
        failed(error);
    } else if (!db_->query(config_select_statement(), &rows, &error)) {
        failed(error);
    } else {
        succeeded();
        if (!rows.isEmpty() && rows.first().size() == 3) {
            bool ok = false;
            const int period = rows.first().at(2).toInt(&ok);
            if (ok)
                emit period_loaded(period);
        }
    }
    flush();
    publish();
}

bool RemoteLogWorker::ready(QString *error)
{
    if (db_->connected())
        return true;
    if (connection_string_.isEmpty()) {
        *error = QStringLiteral("no configuration");
        return false;
    }
    if (!quiet_until_.hasExpired()) {
        *error = status_.last_error;
        return false;
    }
    if (db_->connect(connection_string_, timeout_s_, error))
        return true;
    quiet_until_.setRemainingTime(kRetryMs);
    return false;
}

bool RemoteLogWorker::execute(const SqlStatement &statement)
{
    QString error;
    if (!ready(&error)) {
        if (quiet_until_.hasExpired() || status_.last_error != error)
            failed(error);
        return false;
    }
    const bool reused = db_->connected();
    if (!db_->execute(statement, &error)) {
        // A link kept open since the last statement may have been dropped
        // meanwhile (a server restart, a network change): one fresh try.
        if (!reused || !error.contains(QStringLiteral(": 08")) ||
            !db_->connect(connection_string_, timeout_s_, &error) ||
            !db_->execute(statement, &error)) {
            failed(error);
            return false;
        }
    }
    succeeded();
    return true;
}

void RemoteLogWorker::log_event(const SqlStatement &statement)
{
    if (!execute(statement))
        ++status_.events_dropped;
    publish();
}

void RemoteLogWorker::add_weighing(const OutboxRow &row)
{
    weighings_.push_back(row);
    flush();
    publish();
}

void RemoteLogWorker::flush()
{
    while (!weighings_.empty()) {
        SqlStatement statement;
        if (!weighing_statement(weighings_.front().values, &statement)) {
            // Cannot be sent in any form: left in the outbox for a person.
            failed(QStringLiteral("unreadable row ") + weighings_.front().id);
            weighings_.pop_front();
            continue;
        }
        if (!execute(statement))
            break;
        delivered_ << weighings_.front().id;
        weighings_.pop_front();
    }
    remove_delivered();
    if ((!weighings_.empty() || !delivered_.isEmpty()) && retry_ && !retry_->isActive())
        retry_->start(int(qMax<qint64>(kRetryMs, quiet_until_.remainingTime())));
    publish();
}

void RemoteLogWorker::remove_delivered()
{
    while (!delivered_.isEmpty()) {
        const Result r = outbox_.remove(delivered_.first());
        if (r.failed()) {
            failed(r.error.text());
            return;
        }
        delivered_.removeFirst();
    }
}

void RemoteLogWorker::update_current_weight(const SqlStatement &statement,
                                            std::shared_ptr<std::atomic_bool> busy)
{
    execute(statement);
    busy->store(false);
    publish();
}

void RemoteLogWorker::stop()
{
    if (retry_)
        retry_->stop();
    db_->disconnect();
}

void RemoteLogWorker::failed(const QString &error)
{
    status_.last_error = error;
    status_.last_error_time = QDateTime::currentDateTime();
}

void RemoteLogWorker::succeeded()
{
    status_.last_success = QDateTime::currentDateTime();
}

void RemoteLogWorker::publish()
{
    status_.rows_waiting = int(weighings_.size() + size_t(delivered_.size()));
    emit status_changed(status_);
}
