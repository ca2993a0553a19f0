#include "core/store/share_check.h"

#include "core/store/data_lock.h"
#include "core/store/file_io.h"

#include <QDir>
#include <QFileInfo>

namespace {

// mountinfo writes a space, tab, line feed and backslash of a path as an
// octal escape.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool under(const QString &path, const QString &mount_point)
{
    if (mount_point == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mount_point || path.startsWith(mount_point + QLatin1Char('/'));
}

} // namespace

QList<MountEntry> parse_mountinfo(const QByteArray &text)
{
    QList<MountEntry> mounts;
    for (const QByteArray &raw : text.split('\n')) {
        const QList<QByteArray> f = raw.trimmed().split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = f.indexOf(QByteArray("-"), 6);
        if (dash < 6 || dash + 2 >= f.size())
            continue;
        MountEntry m;
        m.mount_point = unescaped(f[4]);
        m.fs_type = QString::fromUtf8(f[dash + 1]);
        m.source = unescaped(f[dash + 2]);
        m.options = QString::fromUtf8(f[5]).split(QLatin1Char(','));
        if (dash + 3 < f.size())
            m.options += QString::fromUtf8(f[dash + 3]).split(QLatin1Char(','));
        mounts.append(m);
    }
    return mounts;
}

std::optional<MountEntry> mount_of(const QList<MountEntry> &mounts, const QString &path)
{
    std::optional<MountEntry> found;
    for (const MountEntry &m : mounts) {
        // A later mount on the same point hides the earlier one.
        if (under(path, m.mount_point) &&
            (!found || m.mount_point.size() >= found->mount_point.size()))
            found = m;
    }
    return found;
}

QString option_without_shared_locks(const MountEntry &mount)
{
    const QString type = mount.fs_type.toLower();
    // File systems that take fcntl locks on the station alone. A FUSE file
    // system that answers no lock requests gets the kernel's local locking
    // (sshfs, the desktop's gvfs bridge, rclone, davfs2); vboxsf has no lock
    // call and gets the same; 9p sends them, but the usual server (a
    // virtual machine's host) grants every one without taking it.
    static const QStringList kNoLockTypes = {
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("sshfs"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("9p"),
        QStringLiteral("vboxsf"),
        QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs"),
        QStringLiteral("fuse.davfs2"),
    };
    if (kNoLockTypes.contains(type))
        return mount.fs_type;
    // davfs2 mounts as plain "fuse" with the server's address as source.
    if (type == QLatin1String("fuse") &&
        (mount.source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         mount.source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)))
        return QStringLiteral("davfs");
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
        for (const QString &o : mount.options) {
            // local_lock=flock keeps only flock() locks local; the data
            // folder's lock is an fcntl lock and still reaches the server.
            if (o == QLatin1String("nolock") || o == QLatin1String("local_lock=all") ||
                o == QLatin1String("local_lock=posix"))
                return o;
        }
    }
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3")) {
        for (const QString &o : mount.options) {
            if (o == QLatin1String("nobrl"))
                return o;
        }
    }
    return {};
}

QString share_check_manual_section()
{
    return QStringLiteral("A share that does not pass locks");
}

Result check_data_share(const QString &data_dir, bool allowed, const QString &mountinfo)
{
    QByteArray table;
    if (!file_io::read_file(mountinfo, &table))
        return Result::done();
    const QString path = QFileInfo(data_dir).canonicalFilePath();
    const std::optional<MountEntry> mount =
        mount_of(parse_mountinfo(table), path.isEmpty() ? QDir(data_dir).absolutePath() : path);
    if (!mount)
        return Result::done();
    const QString option = option_without_shared_locks(*mount);
    if (option.isEmpty())
        return Result::done();
    const StoreError why = StoreError::keyed(
        "M_STORE_SHARE_WITHOUT_LOCKS",
        {data_dir, mount->mount_point, mount->source, option, share_check_manual_section()},
        data_dir);
    if (allowed) {
        Result passed = Result::done();
        passed.error = why;
        return passed;
    }
    DataLock::refuse_folder(data_dir, why);
    return Result::failed(why);
}
