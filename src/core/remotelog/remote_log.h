#pragma once

#include "core/remotelog/remote_config.h"
#include "core/remotelog/remote_log_status.h"
#include "core/remotelog/remote_outbox.h"
#include "core/station/station.h"
#include "core/store/record.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;
class RemoteLogWorker;

// The remote event and weight log as the user-interface thread sees it.
// Every call returns at once: the statements run on the worker's thread.
// Weighing rows go to this station's outbox file first and leave it only when
// the server has confirmed them; events and current-weight updates are sent
// once and may be lost.
class RemoteLog : public QObject
{
    Q_OBJECT
public:
    // `host` names the station's outbox; `timeout_s` bounds the login and
    // each statement.
    RemoteLog(Station &station, const QString &host, int timeout_s = 5, QObject *parent = nullptr);
    ~RemoteLog() override;

    // Reads zdalny_log.ini; when it is there, starts the worker, asks the
    // server for the current-weight period and hands over the rows the
    // outbox still holds, oldest first.
    void remote_config_load();
    void remote_log_event(int event_id, const QString &info, double value);
    // A final or single weighing that is in the record files, its row
    // written in a change of its own (what a weighing stored elsewhere asks).
    void remote_log_weighing(const w_record &record);
    // Inside the operation that stores a final or single weighing: its row
    // goes into the outbox with the weighing, all or nothing. The worker
    // hears of it only from weighing_committed(), once the operation is
    // done; a row of an operation that failed is forgotten at the next
    // stage_weighing(). Done(0) when the remote log is not in use.
    Result stage_weighing(const w_record &record);
    void weighing_committed();
    // Called at every tick of the main window's port timer.
    void remote_log_current_weight(const QString &display_text);

    const RemoteLogStatus &status() const { return status_; }
    int current_weight_period() const { return period_; }
    QString outbox_path() const { return outbox_.path(); }
    QString set_aside_path() const { return outbox_.set_aside_path(); }

    // Events not yet handed to the worker beyond this are given up: a
    // server that hangs must not pile up memory.
    static constexpr int kMaxPendingEvents = 1000;
    // Closing: the worker sends what it still can for this long, and the
    // window waits for it at most this long.
    static constexpr int kCloseBudgetMs = 4000;
    static constexpr int kCloseWaitMs = 5500;

signals:
    void status_changed();

private:
    void on_worker_status(const RemoteLogStatus &worker);
    void post_configuration(const RemoteConfig &config);

    Station &station_;
    int timeout_s_;
    RemoteOutbox outbox_;
    std::shared_ptr<std::atomic<qint64>> give_up_;
    QThread *thread_ = nullptr;
    RemoteLogWorker *worker_ = nullptr;
    RemoteLogStatus status_;
    int period_ = 0; // seconds between current-weight updates
    bool weight_sent_ = false;
    QElapsedTimer since_weight_;
    std::shared_ptr<std::atomic_bool> weight_busy_;
    std::shared_ptr<std::atomic_int> pending_events_;
    // With the process id and the sequence, tells this run's rows from any
    // other run's, also with a clock that stands still or goes back: the
    // server's table of delivered rows knows each id once.
    QString run_token_;
    int sequence_ = 0;
    int events_dropped_here_ = 0;
    QString outbox_error_;
    QString site_ = RemoteConfig::default_site(); // of the file last loaded
    QList<OutboxRow> staged_; // written in an operation not yet known to be done
};
