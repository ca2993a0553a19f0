#include "core/operations/operations.h"
#include "core/store/data_archive.h"
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"

Result run_data_operation(const QString &data_dir, const QString &name, DataChange kind,
                          const std::function<Result()> &change, int wait_ms)
{
    const int wait = wait_ms > 0 ? wait_ms : DataLock::kDefaultWaitMs;
    if (kind == DataChange::OneFile) {
        DataLock lock(data_dir, name, wait);
        if (!lock.held())
            return Result::failed(lock.error());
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
