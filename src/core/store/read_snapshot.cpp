/*
 * Opens every wanted file of a data folder once, keeping each descriptor and stat result by name.
 * This thread's file routines then find them through a thread-local pointer that Use sets and
 * restores. lookup sorts a path into NotCovered, Missing or Open by checking that it lies directly
 * in the folder and is wanted. find hands out a duplicate descriptor, find_signature a signature,
 * and names the names held. The descriptors stay open until the snapshot is destroyed, so the
 * snapshot must outlive every Use of it.
 */
#include "core/store/read_snapshot.h"

#include "core/store/file_io.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pointer is thread-local, so a snapshot in use on one thread does not change what another
// thread reads. Use nests by keeping the previous pointer.
thread_local const ReadSnapshot *t_in_use = nullptr;

} // namespace

ReadSnapshot::~ReadSnapshot()
{
    for (const File &f : std::as_const(open_))
        ::close(f.fd);
}

Result ReadSnapshot::open(const QString &data_dir, const Wanted &wanted)
{
    // The trailing slash keeps the prefix test in file_of to names inside the folder: "/data/w/"
    // is not a prefix of "/data/wx/f".
    dir_ = QDir::cleanPath(data_dir) + QLatin1Char('/');
    wanted_ = wanted;
    const QByteArray native = QFile::encodeName(dir_);
    DIR *folder = ::opendir(native.constData());
    if (!folder)
        return Result::failed(StoreError::of_file(dir_, file_io::error_text(errno)));
    Result result = Result::done();
    while (const dirent *entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Dot names are skipped here and in file_of alike, so the two agree on which names are
        // covered.
        if (name.startsWith(QLatin1Char('.')) || !wanted(name))
            continue;
        const int fd = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Removed since the listing: missing, as it would be read now.
            if (errno == ENOENT)
                continue;
            result = Result::failed(StoreError::of_file(dir_ + name, file_io::error_text(errno)));
            break;
        }
        File f;
        f.fd = fd;
        // A name that is not a regular file is closed and left out of open_. lookup then answers
        // Missing for it, since it is still wanted.
        if (::fstat(fd, &f.st) != 0 || !S_ISREG(f.st.st_mode)) {
            // errno is saved before close, which may change it.
            const int err = errno;
            ::close(fd);
            if (S_ISREG(f.st.st_mode)) {
                result = Result::failed(StoreError::of_file(dir_ + name, file_io::error_text(err)));
                break;
            }
            continue;
        }
        open_.insert(name, f);
    }
    ::closedir(folder);
    return result;
}

const ReadSnapshot::File *ReadSnapshot::file_of(const QString &path, bool *covered) const
{
    *covered = false;
    if (!path.startsWith(dir_))
        return nullptr;
    const QString name = path.mid(dir_.size());
    // A name with a slash lies in a subfolder and is not covered: it is read from the disk.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) ||
        !wanted_(name))
        return nullptr;
    *covered = true;
    const auto it = open_.constFind(name);
    return it == open_.cend() ? nullptr : &it.value();
}

ReadSnapshot::Use::Use(const ReadSnapshot &snapshot) : previous_(t_in_use)
{
    t_in_use = &snapshot;
}

ReadSnapshot::Use::~Use()
{
    t_in_use = previous_;
}

ReadSnapshot::Lookup ReadSnapshot::lookup(const QString &path, const File **file)
{
    if (!t_in_use)
        return Lookup::NotCovered;
    bool covered = false;
    *file = t_in_use->file_of(QDir::cleanPath(path), &covered);
    if (!covered)
        return Lookup::NotCovered;
    return *file ? Lookup::Open : Lookup::Missing;
}

ReadSnapshot::Lookup ReadSnapshot::find(const QString &path, int *fd, struct stat *st)
{
    const File *f = nullptr;
    const Lookup found = lookup(path, &f);
    if (found == Lookup::Open) {
        *fd = ::dup(f->fd);
        *st = f->st;
    }
    return found;
}

ReadSnapshot::Lookup ReadSnapshot::find_signature(const QString &path, FileSignature *signature)
{
    const File *f = nullptr;
    const Lookup found = lookup(path, &f);
    if (found != Lookup::NotCovered)
        *signature = f ? file_signature_of(f->st) : FileSignature{};
    return found;
}

bool ReadSnapshot::names(const QString &data_dir, QStringList *names)
{
    // The folder is compared in the form open stored it, cleaned and with a trailing slash, so
    // "/data" and "/data/" both match.
    if (!t_in_use || QDir::cleanPath(data_dir) + QLatin1Char('/') != t_in_use->dir_)
        return false;
    *names = t_in_use->open_.keys();
    return true;
}
