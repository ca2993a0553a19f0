#pragma once

#include "core/store/data_folder.h"

#include <QDateTime>
#include <QFile>
#include <optional>

// The watch of a data folder shared with other stations, ticked every 3 s
// while the folder is shared. The folder counts as unreachable while the
// times of plac.txt and nast_dok.txt cannot be read.
class NetworkWatch
{
public:
    struct Tick
    {
        bool reachable = true;
        bool changed = false; // the lists must be refilled
    };

    explicit NetworkWatch(const DataFolder &data) : data_(data) {}
    Tick tick();
    bool reachable() const { return reachable_; }

private:
    const DataFolder &data_;
    bool reachable_ = true;
    std::optional<qint64> last_; // milliseconds since the epoch
};
