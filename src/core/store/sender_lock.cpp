#include "core/store/sender_lock.h"

#include "core/store/file_io.h"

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
QSet<QString> g_held; // lock files this process holds

constexpr off_t kHolderOffset = 64;

QString holder_text(int fd)
{
    char buf[256];
    const ssize_t n = ::pread(fd, buf, sizeof buf, kHolderOffset);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buf, n).section(QLatin1Char('\n'), 0, 0).trimmed();
}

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
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (::fcntl(fd, F_SETLK, &fl) != 0) {
        const int err = errno;
        holder_ = err == EACCES || err == EAGAIN
                      ? holder_text(fd)
                      : QStringLiteral("%1: %2").arg(path_, file_io::error_text(err));
        ::close(fd);
        return false;
    }
    const QByteArray text =
        QStringLiteral("%1 (proces %2), %3, od %4\n")
            .arg(file_io::host_name())
            .arg(::getpid())
            .arg(what_,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")))
            .toUtf8()
            .leftJustified(160, ' ');
    // Best effort: the lock holds whether or not its holder can be named.
    if (::pwrite(fd, text.constData(), size_t(text.size()), kHolderOffset) < 0)
        holder_.clear();
    fd_ = fd;
    g_held.insert(path_);
    holder_ = QString::fromUtf8(text).trimmed();
    return true;
}
