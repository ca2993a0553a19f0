#pragma once

#include <QByteArray>
#include <QtGlobal>

// The line that queries go out on (indicator 1's port).
class QueryPort
{
public:
    virtual ~QueryPort() = default;
    virtual bool is_open() const = 0;
    // Bytes written, or -1.
    virtual qint64 write(const QByteArray &bytes) = 0;
};

// Asks indicator 1 for a reading when it has been silent for the query delay
// and waits for a text to reach the parser. Counts in ticks of the 9 ms
// timer; a paused timer pauses the cycle.
class QueryCycle
{
public:
    static constexpr int kReplyTimeout = 200;

    // Both indicator kinds answer an empty query: it writes no byte, but it
    // is logged and starts the wait.
    static QByteArray query_text() { return QByteArray(); }

    enum class Step
    {
        Idle,       // nothing to do in this tick
        Waiting,    // a reply is awaited and the time-out has not passed
        TimedOut,   // the reply did not come; the wait is over
        Sent,       // a query went out
        SendFailed, // the port took fewer bytes than the query has; tried again next tick
    };

    // Delay in ticks (0 to 200) between the last contact and the next query.
    void configure(int query_delay);
    int query_delay() const { return query_delay_; }

    // A text reached the parser: stop waiting, the indicator was heard now.
    void reply_notice();

    Step tick(QueryPort *port);

    qint64 counter() const { return counter_; }
    bool awaiting_reply() const { return awaiting_; }
    qint64 last_contact() const { return last_contact_; }

private:
    qint64 counter_ = 0;
    qint64 last_contact_ = 0;
    bool awaiting_ = false;
    int query_delay_ = 10;
};
