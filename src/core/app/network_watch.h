#pragma once

#include "core/station/data_changes.h"
#include "core/store/data_folder.h"

#include <QDateTime>
#include <QFile>
#include <optional>

// The watch of a data folder shared with other stations, ticked every 3 s
// while the folder is shared. The folder counts as unreachable while the
// times of plac.txt and nast_dok.txt cannot be read. A change seen there
// (another station weighed) is announced on `changes`, where the station's
// own changes are announced too, so the lists have one thing to listen to.
class NetworkWatch
{
public:
    struct Tick
    {
        bool reachable = true;
        bool changed = false; // the lists must be refilled
    };

    explicit NetworkWatch(const DataFolder &data, DataChanges *changes = nullptr)
        : data_(data), changes_(changes)
    {
    }
    Tick tick();
    bool reachable() const { return reachable_; }

private:
    const DataFolder &data_;
    DataChanges *changes_;
    bool reachable_ = true;
    std::optional<qint64> last_; // milliseconds since the epoch
};
