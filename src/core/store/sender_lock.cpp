/*
 * Takes one destination's sender lock without waiting. A set of held lock files, guarded by one
 * mutex, keeps a second SenderLock in this process off a file the process already holds, since
 * closing a second descriptor would drop the POSIX lock. try_take opens the file, locks its first
 * byte, writes the holder text and keeps the descriptor; the destructor closes it and clears the
 * entry under the same mutex.
 */
#include "core/store/sender_lock.h"

#include "core/store/file_io.h"
#include "core/store/lock_holder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
// Keyed by path_, which is made absolute and cleaned, so two objects naming the same folder
// compare equal.
QSet<QString> g_held; // lock files this process holds

} // namespace

SenderLock::SenderLock(const QString &data_dir, const QString &destination)
    : path_(QDir::cleanPath(
          QDir(data_dir).absoluteFilePath(QStringLiteral("nadawca_%1.lck").arg(destination)))),
      what_(destination)
{
}

SenderLock::~SenderLock()
{
    if (fd_ < 0)
        return;
    const std::lock_guard guard(g_mutex);
    // Closing the descriptor releases the lock, also on the file server.
    ::close(fd_);
    g_held.remove(path_);
}

bool SenderLock::try_take()
{
    // A lock already held is kept as is.
    if (fd_ >= 0)
        return true;
    const std::lock_guard guard(g_mutex);
    if (g_held.contains(path_)) {
        holder_ = QStringLiteral("%1 (proces %2), ten sam proces")
                      .arg(file_io::host_name())
                      .arg(::getpid());
        return false;
    }
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        holder_ = QStringLiteral("%1: %2").arg(path_, file_io::error_text(errno));
        return false;
    }
    // EACCES or EAGAIN means another process holds it, so its written holder text is shown; any
    // other errno is a failure of the file itself. The descriptor is closed on every failure path.
    if (!try_lock_first_byte(fd)) {
        const int err = errno;
        holder_ = err == EACCES || err == EAGAIN
                      ? lock_holder_text(fd)
                      : QStringLiteral("%1: %2").arg(path_, file_io::error_text(err));
        ::close(fd);
        return false;
    }
    const QString written = write_lock_holder(fd, what_);
    fd_ = fd;
    g_held.insert(path_);
    holder_ = written;
    return true;
}
