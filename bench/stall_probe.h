#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the event loop of the window's thread stood still: a timer due
// every millisecond notes the longest gap between its ticks, and how many
// gaps were longer than the 20 ms an operator would notice. The remote log's
// and the waste database's benchmarks measure their stalls with it, so their
// figures compare.
class StallProbe
{
public:
    StallProbe()
    {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(1);
        QObject::connect(&probe_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = qMax(longest_, now - last_);
            if (now - last_ > kNoticedNs)
                ++over_;
            last_ = now;
        });
    }

    void start()
    {
        clock_.start();
        last_ = clock_.nsecsElapsed();
        probe_.start();
    }
    void stop() { probe_.stop(); }

    double longest_ms() const { return double(longest_) / 1e6; }
    int over_20ms() const { return over_; }

private:
    static constexpr qint64 kNoticedNs = 20'000'000;
    QTimer probe_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int over_ = 0;
};
