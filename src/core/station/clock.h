#pragma once

#include <QDateTime>

// Two clocks, never mixed. The wall clock dates records and documents: local
// time in whole seconds, as the files hold them (see make_datetime). The
// monotonic clock measures every interval (how long a weight has been
// steady, time-outs, gaps between captures): milliseconds that never jump
// when the wall clock is set, and only their differences mean anything.
// Timing an interval on the wall clock would count a reading that changed
// 0.3 s ago as a second old whenever a second boundary fell between.

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
};

// The wall clock every station starts with.
const Clock &system_clock();

class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 ms() const = 0;
};

// The kernel's monotonic clock (std::chrono::steady_clock).
class SteadyClock : public MonotonicClock
{
public:
    qint64 ms() const override;
};

// The monotonic clock every station starts with.
const MonotonicClock &monotonic_clock();

// A test's clock: a wall clock that stands still until it is set, and the
// monotonic clock under it. Moving the wall clock forward moves both by the
// same time; moving it back (an operator or NTP correcting the time) leaves
// the monotonic clock where it was, as a real one does.
class FixedClock : public Clock, public MonotonicClock
{
public:
    explicit FixedClock(QDateTime t = {}) : t_(t) {}
    QDateTime now() const override { return t_; }
    qint64 ms() const override { return ms_; }
    void set(const QDateTime &t)
    {
        if (t_.isValid() && t.isValid())
            ms_ += qMax<qint64>(0, t_.msecsTo(t));
        t_ = t;
    }
    void advance_seconds(qint64 s) { set(t_.addSecs(s)); }
    void advance_ms(qint64 ms) { set(t_.addMSecs(ms)); }

private:
    QDateTime t_;
    qint64 ms_ = 0;
};
