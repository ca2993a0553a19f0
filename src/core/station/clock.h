#pragma once

#include <QDateTime>

// Where core takes "now" from. The weighbridge works in local wall-clock time
// (see make_datetime); tests put in a clock of their own.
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

// The wall clock every station starts with; tests put in a FixedClock.
const Clock &system_clock();

class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t = {}) : t_(t) {}
    QDateTime now() const override { return t_; }
    void set(const QDateTime &t) { t_ = t; }
    void advance_seconds(qint64 s) { t_ = t_.addSecs(s); }

private:
    QDateTime t_;
};
