/*
 * Takes a read snapshot inside a one-file data operation, so the files are opened under the
 * folder's lock; the journal is always filtered out before the caller's filter is asked.
 */
#include "core/operations/read_snapshot_op.h"

#include "core/operations/operations.h"
#include "core/store/data_operation.h"

Result take_read_snapshot(const QString &data_dir, const ReadSnapshot::Wanted &wanted,
                          ReadSnapshot *snapshot, int wait_ms)
{
    return run_data_operation(
        data_dir, QStringLiteral("odczyt danych"), DataChange::OneFile,
        [&] {
            // The journal is the commit's own; a reader never needs it.
            return snapshot->open(data_dir, [wanted](const QString &name) {
                return name != DataOperation::journal_name() && wanted(name);
            });
        },
        wait_ms);
}
