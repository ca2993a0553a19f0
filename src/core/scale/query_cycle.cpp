/*
 * Drives the query cycle one tick at a time: tick() waits out a pending reply for up to
 * kReplyTimeout ticks, or sends a query once the delay since the last contact has passed, and
 * reply_notice() ends the wait.
 */
#include "core/scale/query_cycle.h"

void QueryCycle::configure(int query_delay)
{
    query_delay_ = qBound(0, query_delay, 200);
}

void QueryCycle::reply_notice()
{
    awaiting_ = false;
    last_contact_ = counter_;
}

QueryCycle::Step QueryCycle::tick(QueryPort *port)
{
    ++counter_;
    if (awaiting_) {
        if (counter_ - last_contact_ <= kReplyTimeout)
            return Step::Waiting;
        awaiting_ = false;
        return Step::TimedOut;
    }
    if (!port || !port->is_open() || counter_ - last_contact_ < query_delay_)
        return Step::Idle;
    const QByteArray query = query_text();
    // A short write leaves awaiting_ false, so the next tick tries to send again.
    if (port->write(query) != query.size())
        return Step::SendFailed;
    awaiting_ = true;
    last_contact_ = counter_;
    return Step::Sent;
}
