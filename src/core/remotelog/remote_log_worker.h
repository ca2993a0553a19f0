#pragma once

#include "core/remotelog/odbc_connection.h"
#include "core/remotelog/remote_log_status.h"
#include "core/remotelog/remote_outbox.h"
#include "core/remotelog/remote_statements.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>

// The database side of the remote log. Lives on a thread of its own; every
// call reaches it through its event queue, so statements go out in the order
// they were asked for and the user-interface thread never waits on the
// network. Events and current-weight updates that fail are given up;
// weighing rows are kept in order and tried again until the server confirms
// them.
class RemoteLogWorker : public QObject
{
    Q_OBJECT
public:
    // Confirmed rows are removed from `outbox` here, off the user-interface
    // thread: a rewrite is synced to disk.
    RemoteLogWorker(const RemoteOutbox &outbox, int timeout_s = 5);
    ~RemoteLogWorker() override;

    // All of these run on the worker's thread.
    void configure(const QString &connection_string);
    void log_event(const SqlStatement &statement);
    void add_weighing(const OutboxRow &row);
    // `busy` is cleared when the update is done, sent or not.
    void update_current_weight(const SqlStatement &statement,
                               std::shared_ptr<std::atomic_bool> busy);
    void stop();

    // After a failed connection nothing is tried for this long: events
    // arriving meanwhile are given up at once instead of each waiting out
    // the login time-out.
    static constexpr int kRetryMs = 5000;

signals:
    void period_loaded(int seconds);
    void status_changed(const RemoteLogStatus &status);

private:
    bool ready(QString *error);
    bool execute(const SqlStatement &statement);
    void flush();
    void failed(const QString &error);
    void succeeded();
    void publish();
    void remove_delivered();

    int timeout_s_;
    QString connection_string_;
    std::unique_ptr<OdbcConnection> db_;
    RemoteOutbox outbox_;
    std::deque<OutboxRow> weighings_;
    // Confirmed, but still in the outbox (it could not be rewritten yet):
    // never sent again in this run.
    QStringList delivered_;
    QDeadlineTimer quiet_until_;
    QTimer *retry_ = nullptr;
    RemoteLogStatus status_;
};
