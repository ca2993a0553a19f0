#include "core/store/file_io.h"

#include "core/store/read_snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_io {

namespace {

FaultPlan g_plan;
// Counted from the threads that answer `waga serve` requests too.
std::atomic<int> g_calls{0};

// True when this call is to fail; errno is set then. A planned kill never
// returns.
bool fault(FaultPlan::Call call, const QString &path = {}, bool *short_write = nullptr)
{
    if (g_plan.only != FaultPlan::AnyCall && call != g_plan.only)
        return false;
    if (!g_plan.file.isEmpty() && QFileInfo(path).fileName() != g_plan.file)
        return false;
    ++g_calls;
    if (g_plan.before_call)
        g_plan.before_call(call, path);
    if (g_plan.kind == FaultPlan::None || g_calls < g_plan.at_call)
        return false;
    if (g_calls > g_plan.at_call && !g_plan.persistent)
        return false;
    if (g_plan.kind == FaultPlan::Kill)
        ::raise(SIGKILL);
    if (g_plan.kind == FaultPlan::ShortWrite && call == FaultPlan::WriteCall) {
        *short_write = true;
        return false;
    }
    errno = g_plan.err;
    return true;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString describe(const char *what, const QString &path, int err)
{
    return QStringLiteral("%1 „%2”: %3").arg(QString::fromUtf8(what), path, error_text(err));
}

} // namespace

int open(const QString &path, int flags, mode_t mode)
{
    if (fault(FaultPlan::OpenCall, path))
        return -1;
    return ::open(native(path).constData(), flags | O_CLOEXEC, mode);
}

ssize_t write(int fd, const char *data, size_t size)
{
    bool cut = false;
    if (fault(FaultPlan::WriteCall, {}, &cut))
        return -1;
    if (cut && size > 1)
        size /= 2;
    return ::write(fd, data, size);
}

int fsync(int fd)
{
    if (fault(FaultPlan::FsyncCall))
        return -1;
    return ::fsync(fd);
}

int close(int fd)
{
    if (fault(FaultPlan::CloseCall)) {
        ::close(fd); // the descriptor is gone either way
        return -1;
    }
    return ::close(fd);
}

int rename(const QString &from, const QString &to)
{
    if (fault(FaultPlan::RenameCall, to))
        return -1;
    return ::rename(native(from).constData(), native(to).constData());
}

int link(const QString &from, const QString &to)
{
    if (fault(FaultPlan::LinkCall, from))
        return -1;
    return ::link(native(from).constData(), native(to).constData());
}

int unlink(const QString &path)
{
    if (fault(FaultPlan::UnlinkCall, path))
        return -1;
    return ::unlink(native(path).constData());
}

int ftruncate(int fd, off_t size)
{
    if (fault(FaultPlan::TruncateCall))
        return -1;
    return ::ftruncate(fd, size);
}

int truncate(const QString &path, off_t size)
{
    if (fault(FaultPlan::TruncateCall, path))
        return -1;
    return ::truncate(native(path).constData(), size);
}

namespace {

// Opens `path` to read and takes its size as it is now; -1 with errno kept
// when either fails. One read call of the fault plan. A file of the read
// snapshot this thread uses comes from the snapshot, its size as noted
// then (`exact`: believed even when 0).
int open_for_reading(const QString &path, struct stat *st, bool *exact)
{
    *exact = false;
    if (fault(FaultPlan::ReadCall, path))
        return -1;
    int fd_of_snapshot = -1;
    switch (ReadSnapshot::find(path, &fd_of_snapshot, st)) {
    case ReadSnapshot::Lookup::Missing:
        errno = ENOENT;
        return -1;
    case ReadSnapshot::Lookup::Open:
        *exact = true;
        return fd_of_snapshot; // -1 with errno when it could not be duplicated
    case ReadSnapshot::Lookup::NotCovered:
        break;
    }
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// The size a whole read stops at. The kernel's own files (/proc, /sys)
// report a size of 0 and are made as they are read, so a size of 0 is read
// to the end rather than believed: otherwise the mount table reads as empty
// and every check on it passes. A data file that really is empty still
// reads as empty, or as the whole lines an append (one write, under the
// lock) put in it since it was opened.
qint64 whole_read_limit(const struct stat &st, bool exact)
{
    return st.st_size > 0 || exact ? qint64(st.st_size) : std::numeric_limits<qint64>::max();
}

// Reads from an open file and closes it; `exact` as open_for_reading says.
bool read_open(int fd, const struct stat &st, bool exact, qint64 offset, qint64 size,
               QByteArray *content)
{
    const qint64 limit = whole_read_limit(st, exact);
    const bool unsized = size < 0 && limit == std::numeric_limits<qint64>::max();
    if (unsized)
        size = limit;
    else if (size < 0)
        size = std::max<qint64>(0, limit - offset);
    // A file that grows while it is read (another station appends) gives
    // what was there when it was opened, and a little more at most.
    constexpr qint64 kUnsizedStep = 16 * 1024;
    content->resize(unsized ? kUnsizedStep : size);
    qint64 got = 0;
    while (got < size) {
        if (got == content->size())
            content->resize(std::min<qint64>(size, 2 * qint64(content->size())));
        const ssize_t n =
            ::pread(fd, content->data() + got, size_t(content->size() - got), offset + got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            content->clear();
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    content->resize(got);
    ::close(fd);
    return true;
}

bool read_from(const QString &path, qint64 offset, qint64 size, QByteArray *content)
{
    content->clear();
    struct stat st = {};
    bool exact = false;
    const int fd = open_for_reading(path, &st, &exact);
    if (fd < 0)
        return false;
    return read_open(fd, st, exact, offset, size, content);
}

} // namespace

bool read_chunks(const QString &path, qsizetype chunk_size,
                 const std::function<bool(const char *data, qsizetype size)> &on_chunk)
{
    struct stat st = {};
    bool exact = false;
    const int fd = open_for_reading(path, &st, &exact);
    if (fd < 0)
        return false;
    // As read_file: what was there when the file was opened, so a line
    // another station is appending meanwhile is not handed over half done.
    const qint64 size = whole_read_limit(st, exact);
    QByteArray buffer(qsizetype(std::min<qint64>(chunk_size, std::max<qint64>(size, 1))),
                      Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, buffer.data(), size_t(std::min<qint64>(buffer.size(), size - got)), got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        got += n;
        if (!on_chunk(buffer.constData(), qsizetype(n)))
            break;
    }
    ::close(fd);
    return true;
}

bool read_file(const QString &path, QByteArray *content)
{
    return read_from(path, 0, -1, content);
}

bool read_file_inside(const QString &path, const QString &folder, QByteArray *content)
{
    content->clear();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false; // errno from the look at the folder
    // Not blocking: a FIFO under the name would otherwise hold the reader.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st = {};
    const QString opened = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || opened.isEmpty() ||
        !opened.startsWith(root + QLatin1Char('/'))) {
        ::close(fd);
        errno = EXDEV;
        return false;
    }
    return read_open(fd, st, false, 0, -1, content);
}

bool read_part(const QString &path, qint64 offset, qint64 size, QByteArray *content)
{
    return read_from(path, offset, size, content);
}

bool write_fully(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

bool sync_folder(const QString &folder)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

QString host_name()
{
    static const QString name = [] {
        QString h = QSysInfo::machineHostName();
        for (QChar &c : h) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
                c = QLatin1Char('_');
        }
        return h.isEmpty() ? QStringLiteral("stacja") : h;
    }();
    return name;
}

QString scratch_path(const QString &target, const char *kind)
{
    static std::atomic<int> serial{0};
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.%1.%2-%3-%4.%5")
                                     .arg(info.fileName(), host_name())
                                     .arg(::getpid())
                                     .arg(++serial)
                                     .arg(QString::fromLatin1(kind));
}

bool write_whole_file(const QString &path, const QByteArray &bytes, QString *error, bool *at_rename,
                      bool durable)
{
    if (at_rename)
        *at_rename = false;
    const QString scratch = scratch_path(path);
    const int fd = open(scratch, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        set_error(error, describe("Nie można utworzyć pliku tymczasowego dla", path, errno));
        return false;
    }
    bool ok = write_fully(fd, bytes) && (!durable || fsync(fd) == 0);
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(native(scratch).constData());
        set_error(error, describe("Błąd zapisu pliku tymczasowego dla", path, err));
        return false;
    }
    if (rename(scratch, path) != 0) {
        err = errno;
        if (at_rename)
            *at_rename = true;
        ::unlink(native(scratch).constData());
        set_error(error, describe("Nie można zastąpić pliku", path, err));
        return false;
    }
    // The new content is in place; a folder that cannot be synced may lose
    // the rename in a power cut, which is reported rather than hidden.
    if (durable && !sync_folder(QFileInfo(path).absolutePath())) {
        set_error(error, describe("Nie można utrwalić zmiany folderu pliku", path, errno));
        return false;
    }
    return true;
}

bool append_bytes(const QString &path, const QByteArray &bytes, QString *error,
                  const QByteArray &prefix_if_unterminated, bool durable)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        set_error(error, describe("Nie można otworzyć pliku do zapisu", path, errno));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        set_error(error, describe("Błąd odczytu pliku", path, err));
        return false;
    }
    const off_t before = st.st_size;
    QByteArray out = bytes;
    if (before > 0 && !prefix_if_unterminated.isEmpty()) {
        char last = '\n';
        if (::pread(fd, &last, 1, before - 1) == 1 && last != '\n')
            out.prepend(prefix_if_unterminated);
    }
    // One write call: a line is never interleaved with another writer's.
    bool ok = true;
    int err = 0;
    const ssize_t n = write(fd, out.constData(), size_t(out.size()));
    if (n != out.size()) {
        ok = false;
        err = n < 0 ? errno : ENOSPC;
    } else if (durable && fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // Whatever reached the file goes again: a reported failure leaves
        // nothing behind for a retry to duplicate.
        if (ftruncate(fd, before) != 0 || fsync(fd) != 0) {
            const int cut = errno;
            ::close(fd);
            set_error(error, describe("Błąd zapisu do pliku", path, err) +
                                 QStringLiteral("; nie udało się też cofnąć zapisu: ") +
                                 error_text(cut));
            return false;
        }
        ::close(fd);
        set_error(error, describe("Błąd zapisu do pliku", path, err));
        return false;
    }
    // The bytes are synced: a close that complains now changes nothing of
    // what is on the disk.
    close(fd);
    return true;
}

QString error_text(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void set_fault_plan(const FaultPlan &plan)
{
    g_plan = plan;
    g_calls = 0;
}

void clear_fault_plan()
{
    g_plan = {};
    g_calls = 0;
}

int calls_counted()
{
    return g_calls.load();
}

} // namespace file_io
