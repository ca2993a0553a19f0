/*
 * Takes a non-waiting write lock on a file's first byte, and reads or writes a one-line holder
 * text at a fixed offset behind it. pread and pwrite leave the descriptor's file offset where it
 * was.
 */
#include "core/store/lock_holder.h"

#include "core/store/file_io.h"

#include <QByteArray>
#include <QDateTime>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr off_t kHolderOffset = 64; // behind the locked byte

} // namespace

bool try_lock_first_byte(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

QString lock_holder_text(int fd)
{
    char buf[256];
    // Up to 256 bytes are read and only the first line is kept. A file too short to reach the
    // offset gives an empty text.
    const ssize_t n = ::pread(fd, buf, sizeof buf, kHolderOffset);
    if (n <= 0)
        return {};
    return QString::fromUtf8(buf, n).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString write_lock_holder(int fd, const QString &what)
{
    // The text is padded with spaces to 160 bytes, so a shorter line fully covers a longer earlier
    // one. leftJustified does not cut a longer text.
    const QByteArray text =
        QStringLiteral("%1 (proces %2), %3, od %4\n")
            .arg(file_io::host_name())
            .arg(::getpid())
            .arg(what,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")))
            .toUtf8()
            .leftJustified(160, ' ');
    if (::pwrite(fd, text.constData(), size_t(text.size()), kHolderOffset) < 0)
        return {};
    // What is returned is the same line that was written, without its padding.
    return QString::fromUtf8(text).trimmed();
}
