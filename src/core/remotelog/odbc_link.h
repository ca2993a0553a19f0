#pragma once

#include "core/remotelog/odbc_connection.h"

#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One ODBC connection on a thread of its own, so that its caller can stop
// waiting for it. The driver bounds what it can (see OdbcConnection); a call
// it does not end in time (a host name's lookup that hangs, a driver that
// ignores its time-outs) is left behind on its thread, with its connection,
// and the next call starts on a fresh thread and connection. A thread left
// behind ends by itself when the driver returns.
class OdbcLink
{
public:
    // Runs on the link's thread; false with `error` set on failure.
    using Job = std::function<bool(OdbcConnection &db, QString *error)>;

    enum Outcome
    {
        Done,
        Failed,    // the job said so; `error` and `state` tell why
        Overdue,   // not done by the deadline: the link was left behind
        Cancelled, // `give_up` came first: the link was left behind
    };

    OdbcLink();
    ~OdbcLink();
    OdbcLink(const OdbcLink &) = delete;
    OdbcLink &operator=(const OdbcLink &) = delete;

    // `give_up`: a steady-clock time in ms (QDeadlineTimer's) after which
    // nothing is waited for any more; 0 for none.
    Outcome run(const Job &job, QDeadlineTimer deadline, const std::atomic<qint64> &give_up,
                QString *error, QString *state);
    // Whether the connection stayed open after the last call.
    bool connected() const { return connected_; }
    // Closes the connection on the link's thread, waiting at most `deadline`.
    void disconnect(QDeadlineTimer deadline, const std::atomic<qint64> &give_up);

    // Threads left behind that have not ended yet (for tests).
    static int threads_left_behind();

private:
    struct Shared;
    void leave_behind();

    std::shared_ptr<Shared> shared_;
    bool connected_ = false;
};
