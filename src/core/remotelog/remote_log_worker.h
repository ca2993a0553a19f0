#pragma once

#include "core/remotelog/odbc_link.h"
#include "core/remotelog/remote_log_status.h"
#include "core/remotelog/remote_outbox.h"
#include "core/remotelog/remote_statements.h"
#include "core/store/sender_lock.h"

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
// network. Each exchange with the server is bounded by the time-out (see
// OdbcLink), so the worker always comes back to its queue. Events and
// current-weight updates that fail are given up; weighing rows are kept in
// order and tried again until the server confirms them, or set aside when
// the server refuses their data.
class RemoteLogWorker : public QObject
{
    Q_OBJECT
public:
    // `give_up`: a steady-clock time in ms after which the worker sends
    // nothing more and waits for nothing (the program closes); 0 for none.
    RemoteLogWorker(const RemoteOutbox &outbox, int timeout_s = 5,
                    std::shared_ptr<std::atomic<qint64>> give_up = {});
    ~RemoteLogWorker() override;

    // All of these run on the worker's thread.
    void configure(const QString &connection_string, const QString &site);
    void log_event(const SqlStatement &statement);
    void add_weighings(const QList<OutboxRow> &rows);
    // `busy` is cleared when the update is done, sent or not.
    void update_current_weight(const SqlStatement &statement,
                               std::shared_ptr<std::atomic_bool> busy);
    void stop();
    void set_rows_set_aside(int rows);

    // After a failed connection nothing is tried for this long: events
    // arriving meanwhile are given up at once instead of each waiting out
    // the login time-out.
    static constexpr int kRetryMs = 5000;
    // Delivered rows after which the outbox is written anew once nothing
    // waits.
    static constexpr int kCompactAfter = 500;
    // Delivery marks written between two syncs of the outbox.
    static constexpr int kSyncEvery = 200;
    // Rows sent in one exchange when a backlog waits.
    static constexpr int kBatchRows = 50;

signals:
    void period_loaded(int seconds);
    void status_changed(const RemoteLogStatus &status);

private:
    enum class Delivery
    {
        Sent,
        AlreadyThere, // an earlier try got through, its answer did not
        Refused,      // the server will never take this row as it is
        Failed,       // the link or the server's state: try again later
        Split,        // one of several rows refused or there already
    };
    // The statements of some weighing rows, in the order they run in one
    // transaction; none when a row's values cannot be read. Anything else
    // the server is to keep with each row goes here, so it arrives with the
    // row or not at all.
    // The journal's head, when there is one and the server keeps them,
    // comes last (`head_at`, else -1).
    QList<SqlStatement> row_statements(const QList<OutboxRow> &rows, qsizetype *head_at) const;
    Delivery deliver(const QList<OutboxRow> &rows, QString *words, bool fresh_try_left = true);
    bool call(const OdbcLink::Job &job, QString *error, QString *state);
    bool giving_up() const;
    bool ready(QString *error);
    bool execute(const SqlStatement &statement);
    void flush();
    void failed(const QString &error);
    void succeeded();
    void publish();

    int timeout_s_;
    std::shared_ptr<std::atomic<qint64>> give_up_;
    QString connection_string_;
    QString site_;
    OdbcLink link_;
    RemoteOutbox outbox_;
    std::deque<OutboxRow> weighings_;
    int marked_since_sync_ = 0;
    int one_by_one_ = 0; // rows still to send on their own after a split batch
    int marked_since_compaction_ = 0;
    // The server lacks the table of delivered rows (or the right to write
    // it): rows go without it, and a row whose answer was lost may arrive
    // twice.
    bool no_key_table_ = false;
    // The server cannot keep the journal's heads (no table, no right): rows
    // go without them, and `waga verify --remote` has fewer anchors.
    bool no_head_table_ = false;
    QDeadlineTimer quiet_until_;
    QTimer *retry_ = nullptr;
    SenderLock lock_; // taken when the first row is to go, kept while the worker lives
    RemoteLogStatus status_;
};
