#include "core/app/network_watch.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

enum class Probe
{
    Time,
    Missing,
    Unreachable
};

Probe modification_time(const QString &path, qint64 *ms)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        *ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        return Probe::Time;
    }
    return errno == ENOENT ? Probe::Missing : Probe::Unreachable;
}

} // namespace

NetworkWatch::Tick NetworkWatch::tick()
{
    Tick t;
    qint64 folder = 0;
    qint64 a = 0, b = 0;
    // A file that does not exist yet (a new folder where nothing was weighed)
    // is no sign of a lost connection; a folder that cannot be reached is.
    const bool folder_ok = modification_time(data_.dir, &folder) == Probe::Time;
    const Probe pa = modification_time(data_.plac(), &a);
    const Probe pb = modification_time(data_.nast_dok(), &b);
    if (!folder_ok || pa == Probe::Unreachable || pb == Probe::Unreachable) {
        reachable_ = false;
        t.reachable = false;
        return t;
    }
    reachable_ = true;
    const qint64 latest = std::max(pa == Probe::Time ? a : 0, pb == Probe::Time ? b : 0);
    if (!last_ || *last_ != latest) {
        // The first tick only learns the times: the lists were just read.
        const bool first = !last_;
        last_ = latest;
        t.changed = true;
        // What another station changes shows in the three lists of the main
        // window: the yard, the finished weighings and the stock.
        if (changes_ && !first)
            changes_->announce(DataKind::OpenWeighings | DataKind::FinishedWeighings |
                               DataKind::Materials);
    }
    return t;
}
