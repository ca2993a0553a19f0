/*
 * Runs each job on a thread of its own that owns one OdbcConnection, so the caller can stop
 * waiting while the driver is still busy. run() hands the job over under the mutex of the Shared
 * state and waits in slices of at most 50 ms until the thread reports done, the deadline passes or
 * the `give_up` time arrives. If it stops waiting, leave_behind() marks the state abandoned and
 * detaches the thread; the thread keeps the connection until the driver returns, then closes it
 * itself. The link and the thread's lambda each hold a shared_ptr to Shared, so the state outlives
 * a link that lets go of it, and the next run() starts a new thread.
 */
#include "core/remotelog/odbc_link.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts threads that have been abandoned but have not yet closed their connection. leave_behind()
// raises it under the mutex, and serve() lowers it after its disconnect.
std::atomic_int left_behind{0};

} // namespace

// Every field is guarded by `mutex`. `wake` signals both ways: the caller uses it to announce a
// job or quit, and the thread uses it to announce done.
struct OdbcLink::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    Job job;
    bool has_job = false;
    bool done = false;
    bool ok = false;
    bool connected = false;
    bool quit = false;
    bool abandoned = false;
    QString error;
    QString state;
    std::thread thread;

    void serve()
    {
        // The connection lives and dies on this thread: a call left behind
        // still owns it when the driver returns.
        OdbcConnection db;
        std::unique_lock lock(mutex);
        for (;;) {
            // Quit is tested before the job is taken, so a job that leave_behind() cleared but
            // never saw picked up is not run.
            wake.wait(lock, [this] { return has_job || quit; });
            if (quit)
                break;
            // The job is moved out and the lock is released while it runs, so run() can keep
            // polling and leave_behind() can set its flags during a slow driver call.
            const Job current = std::move(job);
            job = nullptr;
            lock.unlock();
            QString e;
            const bool result = current(db, &e);
            lock.lock();
            has_job = false;
            done = true;
            ok = result;
            error = e;
            // The SQLSTATE is read only on failure and on this thread, because `db` belongs to it.
            state = result ? QString() : db.state();
            connected = db.connected();
            wake.notify_all();
            // Nobody waits for an abandoned link, so the thread ends right after its job.
            if (abandoned)
                break;
        }
        // The connection is closed after the lock is released, so a slow close does not hold the
        // mutex against a caller.
        const bool was_abandoned = abandoned;
        lock.unlock();
        db.disconnect();
        if (was_abandoned)
            --left_behind;
    }
};

OdbcLink::OdbcLink() = default;

OdbcLink::~OdbcLink()
{
    // There is nothing to stop when run() was never called or when the link was already left
    // behind, because leave_behind() resets shared_.
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->wake.notify_all();
    // Idle (a busy link was left behind before): its thread ends at once,
    // closing the connection within the driver's write time-out.
    shared_->thread.join();
}

OdbcLink::Outcome OdbcLink::run(const Job &job, QDeadlineTimer deadline,
                                const std::atomic<qint64> &give_up, QString *error, QString *state)
{
    if (!shared_) {
        shared_ = std::make_shared<Shared>();
        shared_->thread = std::thread([s = shared_] { s->serve(); });
    }
    // The thread is created on the first call only; after leave_behind() has reset shared_, the
    // next call starts a new one.
    std::unique_lock lock(shared_->mutex);
    shared_->job = job;
    shared_->has_job = true;
    shared_->done = false;
    shared_->wake.notify_all();
    Outcome outcome = Done;
    for (;;) {
        // Short slices: a close asks for `give_up` from another thread.
        const qint64 slice = std::clamp<qint64>(deadline.remainingTime(), 0, 50);
        shared_->wake.wait_for(lock, std::chrono::milliseconds(slice),
                               [this] { return shared_->done; });
        if (shared_->done)
            break;
        const qint64 stop = give_up.load();
        // `give_up` holds a QDeadlineTimer deadline in ms, so it is compared with the current time
        // on the same clock. Cancelled is tested before Overdue, so it wins when both are due.
        if (stop > 0 && QDeadlineTimer::current().deadline() >= stop) {
            outcome = Cancelled;
            break;
        }
        if (deadline.hasExpired()) {
            outcome = Overdue;
            break;
        }
    }
    if (outcome != Done) {
        // The lock is released first, because leave_behind() takes the mutex itself.
        lock.unlock();
        leave_behind();
        *error =
            outcome == Overdue ? QStringLiteral("no answer in time") : QStringLiteral("closing");
        state->clear();
        connected_ = false;
        return outcome;
    }
    // These are still read under the lock, so the thread cannot overwrite them with the result of
    // a later job.
    connected_ = shared_->connected;
    *error = shared_->error;
    *state = shared_->state;
    return shared_->ok ? Done : Failed;
}

void OdbcLink::disconnect(QDeadlineTimer deadline, const std::atomic<qint64> &give_up)
{
    // This is skipped when no thread exists or the connection is known to be closed. The close
    // runs as a job so that the connection is closed on the thread that owns it.
    if (!shared_ || !connected_)
        return;
    QString error, state;
    run(
        [](OdbcConnection &db, QString *) {
            db.disconnect();
            return true;
        },
        deadline, give_up, &error, &state);
    // The link counts as disconnected whatever the outcome, even if the link was left behind.
    connected_ = false;
}

void OdbcLink::leave_behind()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->abandoned = true;
        // A job not picked up yet is not run at all; a running one ends the
        // thread when it returns.
        shared_->job = nullptr;
        shared_->quit = true;
        ++left_behind;
    }
    shared_->wake.notify_all();
    // Once detached, the thread holds its own copy of the shared_ptr. Resetting shared_ makes the
    // next run() build a new Shared and a new thread.
    shared_->thread.detach();
    shared_.reset();
}

int OdbcLink::threads_left_behind()
{
    return left_behind.load();
}
