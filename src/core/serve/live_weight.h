#pragma once

#include "core/scale/live_scale.h"
#include "core/scale/port_log.h"
#include "core/scale/weight_file.h"
#include "core/settings/station_file.h"
#include "core/station/station.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

// The live weight of the site for those who are not at a station: the
// weight file of the data folder read and shown exactly as a station without
// an indicator shows it (same reader, same parser, same steadiness rule), so
// the office never sees a number the operator's display did not show.
class LiveWeight : public QObject
{
    Q_OBJECT
public:
    // The readers' pace of the stations: a writer refreshes the file a few
    // times a second.
    static constexpr int kTickMs = 200;

    struct Snapshot
    {
        // False while the file is absent, unreadable or stale: the weight
        // shown then is no reading and must not pass for one.
        bool data = false;
        QString display; // the display's text
        bool steady = false;
        QString unit; // "kg" or "Mg", as the display counts
        bool operator==(const Snapshot &) const = default;
    };

    // `station` gives the data folder and the display settings (decimals,
    // unit, what no connection shows); `station_file` the steadiness rule and
    // the indicator's data plate. The station is copied: nothing of it is
    // written (the frame log stays off here, this is no station).
    LiveWeight(const Station &station, const StationFile &station_file, QObject *parent = nullptr);

    // Reads the file every kTickMs from now on; tick() alone for tests.
    void start();
    void tick();

    const Snapshot &current() const { return current_; }

    // {"data", "display", "mass" (a number, or null when the display shows
    // none), "unit", "steady"}.
    static QJsonObject to_json(const Snapshot &snapshot);

signals:
    void changed(const LiveWeight::Snapshot &snapshot);

private:
    Snapshot snapshot_now() const;

    Station station_;
    PortLog port_log_;
    LiveScale live_;
    WeightFileReader reader_;
    bool stale_shown_ = false;
    bool data_ = false;
    Snapshot current_;
    QTimer timer_;
};

Q_DECLARE_METATYPE(LiveWeight::Snapshot)
