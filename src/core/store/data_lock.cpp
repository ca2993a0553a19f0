#include "core/store/data_lock.h"

#include "core/store/file_io.h"
#include "core/store/lock_holder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One descriptor for the whole process: POSIX locks belong to the process,
// and closing any descriptor of the file would drop them.
int g_fd = -1;
int g_depth = 0;
// POSIX locks cannot keep two threads of one process apart: this does. The
// holding thread may nest; another thread waits as for another station.
std::recursive_timed_mutex g_threads;
bool g_enabled = true;
// Folders whose lock must not be taken, and why (read and written on the
// thread that starts the station, before any operation runs).
QHash<QString, StoreError> g_refused;

QString refusal_key(const QString &data_dir)
{
    return QDir::cleanPath(QDir(data_dir).absolutePath());
}

} // namespace

DataLock::DataLock(const QString &data_dir, const QString &what, int wait_ms)
{
    if (!g_refused.isEmpty()) {
        if (const auto it = g_refused.constFind(refusal_key(data_dir)); it != g_refused.cend()) {
            error_ = *it;
            return;
        }
    }
    if (!g_enabled) {
        held_ = true;
        return;
    }
    if (!g_threads.try_lock_for(std::chrono::milliseconds(wait_ms))) {
        error_ = StoreError::keyed("M_STORE_DATA_BUSY", {QString()},
                                   QDir(data_dir).filePath(file_name()));
        return;
    }
    if (g_depth > 0) {
        ++g_depth;
        held_ = true;
        return;
    }
    const QString path = QDir(data_dir).filePath(file_name());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = StoreError::keyed("M_STORE_LOCK_FAILED", {path, file_io::error_text(errno)}, path);
        g_threads.unlock();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!try_lock_first_byte(fd)) {
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            error_ =
                StoreError::keyed("M_STORE_LOCK_FAILED", {path, file_io::error_text(errno)}, path);
            ::close(fd);
            g_threads.unlock();
            return;
        }
        if (waited.elapsed() >= wait_ms) {
            const QString holder = lock_holder_text(fd);
            error_ = StoreError::keyed(
                "M_STORE_DATA_BUSY", {holder.isEmpty() ? QString() : QStringLiteral(": ") + holder},
                path);
            ::close(fd);
            g_threads.unlock();
            return;
        }
        // A short pause with some play in it, the same for every waiter: a
        // pause that grew with the wait would let newcomers and the last
        // holder win again and again while the longest waiter sleeps. At
        // most some 700 tries in 10 s, which a file server bears easily.
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
    }
    write_lock_holder(fd, what);
    g_fd = fd;
    g_depth = 1;
    held_ = true;
    outermost_ = true;
}

DataLock::~DataLock()
{
    if (!held_ || !g_enabled)
        return;
    if (--g_depth == 0 && outermost_) {
        // Closing the descriptor releases the lock, also on the file server.
        ::close(g_fd);
        g_fd = -1;
    }
    g_threads.unlock();
}

void DataLock::set_enabled_for_tests(bool enabled)
{
    g_enabled = enabled;
}

void DataLock::refuse_folder(const QString &data_dir, const StoreError &why)
{
    g_refused.insert(refusal_key(data_dir), why);
}

void DataLock::clear_refusals()
{
    g_refused.clear();
}
