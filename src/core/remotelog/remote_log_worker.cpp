#include "core/remotelog/remote_log_worker.h"

#include "core/remotelog/journal_anchor.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

bool refused_for_data(const QString &state)
{
    // Data exceptions (a text too long, a number out of range) and broken
    // constraints: the same row would be refused every time.
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"));
}

} // namespace

RemoteLogWorker::RemoteLogWorker(const RemoteOutbox &outbox, int timeout_s,
                                 std::shared_ptr<std::atomic<qint64>> give_up)
    : timeout_s_(timeout_s),
      give_up_(give_up ? std::move(give_up) : std::make_shared<std::atomic<qint64>>(0)),
      outbox_(outbox), quiet_until_(QDeadlineTimer(0)),
      lock_(QFileInfo(outbox.path()).absolutePath(), QStringLiteral("zdalny_log_") + outbox.host())
{
    status_.state = RemoteLogStatus::On;
}

RemoteLogWorker::~RemoteLogWorker() = default;

void RemoteLogWorker::set_rows_set_aside(int rows)
{
    status_.rows_set_aside = rows;
    publish();
}

bool RemoteLogWorker::giving_up() const
{
    const qint64 at = give_up_->load();
    return at > 0 && QDeadlineTimer::current().deadline() >= at;
}

bool RemoteLogWorker::call(const OdbcLink::Job &job, QString *error, QString *state)
{
    return link_.run(job, QDeadlineTimer(qint64(timeout_s_) * 1000), *give_up_, error, state) ==
           OdbcLink::Done;
}

void RemoteLogWorker::configure(const QString &connection_string, const QString &site)
{
    connection_string_ = connection_string;
    site_ = site;
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, &RemoteLogWorker::flush);
    }
    QString error, state;
    auto rows = std::make_shared<QList<QStringList>>();
    const SqlStatement select = config_select_statement(site_);
    if (!ready(&error)) {
        failed(error);
    } else if (!call([rows, select](OdbcConnection &db,
                                    QString *e) { return db.query(select, rows.get(), e); },
                     &error, &state)) {
        failed(error);
    } else {
        succeeded();
        if (!rows->isEmpty() && rows->first().size() == 3) {
            bool ok = false;
            const int period = rows->first().at(2).toInt(&ok);
            if (ok)
                emit period_loaded(period);
        }
    }
    flush();
    publish();
}

bool RemoteLogWorker::ready(QString *error)
{
    if (giving_up()) {
        *error = QStringLiteral("closing");
        return false;
    }
    if (link_.connected())
        return true;
    if (connection_string_.isEmpty()) {
        *error = QStringLiteral("no configuration");
        return false;
    }
    if (!quiet_until_.hasExpired()) {
        *error = status_.last_error;
        return false;
    }
    QString state;
    const QString text = connection_string_;
    const int timeout_s = timeout_s_;
    if (call([text, timeout_s](OdbcConnection &db,
                               QString *e) { return db.connect(text, timeout_s, e); },
             error, &state))
        return true;
    quiet_until_.setRemainingTime(kRetryMs);
    return false;
}

bool RemoteLogWorker::execute(const SqlStatement &statement)
{
    const bool reused = link_.connected();
    QString error, state;
    if (!ready(&error)) {
        if (quiet_until_.hasExpired() || status_.last_error != error)
            failed(error);
        return false;
    }
    const OdbcLink::Job job = [statement](OdbcConnection &db, QString *e) {
        return db.execute(statement, e);
    };
    QElapsedTimer took;
    took.start();
    if (!call(job, &error, &state)) {
        // A link kept open since the last statement may have been dropped
        // meanwhile (a server restart, a network change): it fails at once,
        // and one fresh try is worth it. A link that timed out is not.
        if (!reused || !state.startsWith(QLatin1String("08")) || took.elapsed() > 1000 ||
            !ready(&error) || !call(job, &error, &state)) {
            failed(error);
            return false;
        }
    }
    succeeded();
    return true;
}

QList<SqlStatement> RemoteLogWorker::row_statements(const QList<OutboxRow> &rows,
                                                    qsizetype *head_at) const
{
    *head_at = -1;
    QList<QStringList> values;
    QStringList ids;
    for (const OutboxRow &row : rows) {
        values << row.values;
        ids << row.id;
    }
    SqlStatement insert;
    if (!weighing_statement(site_, values, &insert))
        return {};
    QList<SqlStatement> statements;
    if (!no_key_table_)
        statements << sent_key_statement(site_, outbox_.host(), ids);
    statements << insert;
    // The station's chain head as its journal ends now, which covers these
    // rows' weighings: it arrives with them or not at all.
    if (!no_head_table_) {
        const QString data_dir = QFileInfo(outbox_.path()).absolutePath();
        if (const std::optional<SqlStatement> head = journal_head_statement(site_, data_dir)) {
            *head_at = statements.size();
            statements << *head;
        }
    }
    return statements;
}

RemoteLogWorker::Delivery RemoteLogWorker::deliver(const QList<OutboxRow> &rows, QString *words,
                                                   bool fresh_try_left)
{
    const bool single = rows.size() == 1;
    qsizetype head_at = -1;
    const QList<SqlStatement> statements = row_statements(rows, &head_at);
    if (statements.isEmpty()) {
        *words = QStringLiteral("unreadable values");
        return single ? Delivery::Refused : Delivery::Split;
    }
    const bool reused = link_.connected();
    QString error, state;
    if (!ready(&error)) {
        if (quiet_until_.hasExpired() || status_.last_error != error)
            failed(error);
        return Delivery::Failed;
    }
    // One transaction: our keys, then the rows, then whatever belongs with
    // them. A key already there means an earlier try was committed and only
    // its answer was lost. A failed statement closes the link, which rolls
    // the transaction back.
    const bool keyed = !no_key_table_;
    const qsizetype rows_at = keyed ? 1 : 0;
    struct Steps
    {
        qsizetype failed_at = -1;
        QString state;
    };
    auto steps = std::make_shared<Steps>();
    const OdbcLink::Job job = [statements, steps](OdbcConnection &db, QString *e) {
        if (!db.execute_text(QStringLiteral("start transaction"), e)) {
            db.disconnect();
            return false;
        }
        for (qsizetype i = 0; i < statements.size(); ++i)
            if (!db.execute(statements[i], e)) {
                steps->failed_at = i;
                steps->state = db.state();
                return false;
            }
        if (!db.execute_text(QStringLiteral("commit"), e)) {
            // Committed or not, nobody knows: the keys tell at the next try.
            db.disconnect();
            return false;
        }
        return true;
    };
    QElapsedTimer took;
    took.start();
    if (call(job, &error, &state)) {
        succeeded();
        return Delivery::Sent;
    }
    // As for a statement (see execute): a kept link that was dropped.
    if (fresh_try_left && reused && state.startsWith(QLatin1String("08")) && took.elapsed() <= 1000)
        return deliver(rows, words, false);
    if (keyed && steps->failed_at == 0 && steps->state.startsWith(QLatin1String("42"))) {
        no_key_table_ = true;
        failed(error + QStringLiteral(" (%1: a row sent again after a lost answer may arrive "
                                      "twice)")
                           .arg(remote_sent_table()));
        return deliver(rows, words, fresh_try_left);
    }
    // A head the server does not take (no table, no right, a value it
    // refuses) never holds the rows back.
    if (head_at >= 0 && steps->failed_at == head_at && !state.startsWith(QLatin1String("08")) &&
        !steps->state.startsWith(QLatin1String("08"))) {
        no_head_table_ = true;
        failed(error + QStringLiteral(" (WAGA_JOURNAL_HEAD: the journal's heads are not sent)"));
        return deliver(rows, words, fresh_try_left);
    }
    // One of several rows was refused, or was there already: each is then
    // tried on its own.
    const bool refused = steps->failed_at >= 0 && refused_for_data(steps->state);
    if (!single && refused)
        return Delivery::Split;
    if (keyed && steps->failed_at == 0 && steps->state.startsWith(QLatin1String("23"))) {
        succeeded();
        return Delivery::AlreadyThere;
    }
    if (steps->failed_at >= rows_at && refused) {
        *words = error;
        return Delivery::Refused;
    }
    failed(error);
    return Delivery::Failed;
}

void RemoteLogWorker::log_event(const SqlStatement &statement)
{
    if (!execute(statement))
        ++status_.events_dropped;
    publish();
}

void RemoteLogWorker::add_weighings(const QList<OutboxRow> &rows)
{
    weighings_.insert(weighings_.end(), rows.begin(), rows.end());
    flush();
}

void RemoteLogWorker::flush()
{
    // One sender per outbox: a second program of this station sending the
    // same rows would double the server's work, and only its key would keep
    // them apart.
    if (!weighings_.empty() && !lock_.try_take()) {
        failed(QString::fromUtf8("wiersze tego stanowiska wysyła inny proces: %1")
                   .arg(lock_.holder()));
        if (retry_ && !retry_->isActive() && !giving_up())
            retry_->start(kRetryMs);
        publish();
        return;
    }
    while (!weighings_.empty() && !giving_up()) {
        // A backlog goes out in batches; a batch the server refuses in part
        // goes again row by row, to find the row it refuses.
        const qsizetype n =
            one_by_one_ > 0 ? 1 : qsizetype(qMin(weighings_.size(), size_t(kBatchRows)));
        const QList<OutboxRow> rows(weighings_.begin(), weighings_.begin() + n);
        QString words;
        const Delivery d = deliver(rows, &words);
        if (d == Delivery::Failed)
            break;
        if (d == Delivery::Split) {
            one_by_one_ = int(n);
            continue;
        }
        Result r;
        if (d == Delivery::Refused) {
            r = outbox_.set_aside(rows.first(), words);
            if (r.ok()) {
                ++status_.rows_set_aside;
                failed(QStringLiteral("row %1 set aside: %2").arg(rows.first().id, words));
            }
        } else {
            QStringList ids;
            for (const OutboxRow &row : rows)
                ids << row.id;
            r = outbox_.mark_delivered(ids);
            marked_since_sync_ += int(n);
            marked_since_compaction_ += int(n);
        }
        // A mark that cannot be written leaves the row waiting in the file:
        // the next start sends it again, and the server's key recognises it.
        if (r.failed())
            failed(r.error.text());
        weighings_.erase(weighings_.begin(), weighings_.begin() + n);
        if (one_by_one_ > 0)
            one_by_one_ -= int(n);
        if (marked_since_sync_ >= kSyncEvery) {
            outbox_.sync();
            marked_since_sync_ = 0;
        }
    }
    if (marked_since_sync_ > 0) {
        const Result r = outbox_.sync();
        if (r.failed())
            failed(r.error.text());
        marked_since_sync_ = 0;
    }
    if (weighings_.empty() && marked_since_compaction_ >= kCompactAfter) {
        const Result r = outbox_.compact();
        if (r.failed())
            failed(r.error.text());
        else
            marked_since_compaction_ = 0;
    }
    if (!weighings_.empty() && retry_ && !retry_->isActive() && !giving_up())
        retry_->start(int(qMax<qint64>(kRetryMs, quiet_until_.remainingTime())));
    publish();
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
    link_.disconnect(QDeadlineTimer(1000), *give_up_);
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
    status_.rows_waiting = int(weighings_.size());
    emit status_changed(status_);
}
