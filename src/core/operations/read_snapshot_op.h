#pragma once

#include "core/store/read_snapshot.h"
#include "core/store/result.h"

// Takes `snapshot` of the wanted files of the data folder: under the
// folder's lock, after an operation a dead station left unfinished is
// undone, so what it holds is committed, whole operations only. The lock is
// held only while the files are opened; a station's change in progress is
// waited for at most `wait_ms`, 0 for the lock's usual wait (Failed then,
// with who holds the lock).
Result take_read_snapshot(const QString &data_dir, const ReadSnapshot::Wanted &wanted,
                          ReadSnapshot *snapshot, int wait_ms);
