#include "core/operations/operations.h"
#include "core/store/data_archive.h"
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"

#include <QDir>

Result run_data_operation(const QString &data_dir, const QString &name, DataChange kind,
                          const std::function<Result()> &change, int wait_ms)
{
    const int wait = wait_ms > 0 ? wait_ms : DataLock::kDefaultWaitMs;
    if (kind == DataChange::OneFile) {
        DataLock lock(data_dir, name, wait);
        if (!lock.held())
            return Result::failed(lock.error());
        // A commit holds the lock from its first write to its done mark, so
        // under the lock the one thing that can stand half-way is a dead
        // station's journal. Inside an operation of this thread there is
        // none: that operation undid it when it began.
        if (!DataOperation::collecting(QDir(data_dir).filePath(DataOperation::journal_name())))
            if (const Result undone = undo_unfinished_operation(data_dir); !undone.ok())
                return undone;
        return change();
    }
    DataOperation op(data_dir, name, wait);
    if (!op.ready())
        return Result::failed(op.error());
    const Result result = change();
    if (!result.ok())
        return result;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    return result;
}

Result announced(const Station &station, DataKinds what, const Result &result)
{
    if (result.ok() || result.status == Result::Gone)
        station.changes->announce(what);
    return result;
}

Result pack_data_folder(const Station &station, const QString &archive_path,
                        const std::function<void(int percent)> &progress)
{
    return archive_data_folder(station.data.dir, archive_path, progress);
}

QString station_host_name()
{
    return file_io::host_name();
}
