#pragma once

#include "core/store/store_error.h"

#include <QString>

// The lock of the data folder that every station sharing it takes for the
// short span of one change: a POSIX record lock (fcntl) on the first byte of
// `blokada.lck` in the folder. The kernel, or the file server (NFSv4, SMB3
// with byte-range locks), drops it when the holder dies, so a crashed
// station never blocks the others. The holder writes who it is into the file
// behind the locked byte, for the message a waiting station shows.
//
// The lock is taken by the whole process; nested guards in one process share
// it and only the outermost one releases it.
class DataLock
{
public:
    // Waits for the lock at most `wait_ms`. Check held() afterwards.
    DataLock(const QString &data_dir, const QString &what, int wait_ms = kDefaultWaitMs);
    ~DataLock();
    DataLock(const DataLock &) = delete;
    DataLock &operator=(const DataLock &) = delete;

    bool held() const { return held_; }
    // Why the lock was not taken: who holds it, or the system's words.
    const StoreError &error() const { return error_; }

    static constexpr int kDefaultWaitMs = 10000;
    static QString file_name() { return QStringLiteral("blokada.lck"); }

    // From now on no lock of `data_dir` (and so no change of it) is taken:
    // every attempt fails with `why`. For a folder whose lock would not
    // keep other stations out (see share_check.h).
    static void refuse_folder(const QString &data_dir, const StoreError &why);
    static void clear_refusals();

    // Tests only: the stress test's negative control runs without the lock.
    static void set_enabled_for_tests(bool enabled);

private:
    bool held_ = false;
    bool outermost_ = false;
    StoreError error_;
};
