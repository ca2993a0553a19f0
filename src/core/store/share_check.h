#pragma once

#include "core/store/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Whether the file system of the data folder passes the data-folder lock
// between machines. A share mounted so that locks stay on the client (NFS
// `nolock` or `local_lock=...`, CIFS `nobrl`, sshfs) makes each station's
// lock a private one, and two stations could then change the same files at
// once. Such a mount is found from the kernel's mount table. The FUSE and
// virtual machine file systems of this kind are refused as such, and
// those not named pass: some FUSE file systems (glusterfs, ceph-fuse) pass
// locks to their servers.

// One line of /proc/self/mountinfo.
struct MountEntry
{
    QString mount_point; // unescaped (\040 is a space)
    QString fs_type;     // "nfs4", "cifs", "fuse.sshfs", ...
    QString source;      // "server:/export", "//server/share", ...
    QStringList options; // the mount's own options and the file system's
};

// The lines of a mountinfo text that can be read; others are passed over.
QList<MountEntry> parse_mountinfo(const QByteArray &text);

// The mount that holds `path` (an absolute, resolved path): the one with the
// longest mount point that is a prefix of it, the last such when mounts
// stack. None when no line covers it.
std::optional<MountEntry> mount_of(const QList<MountEntry> &mounts, const QString &path);

// The option that keeps locks from reaching other machines; the type itself
// ("fuse.sshfs", "9p", "davfs", ...) for a file system that has no locks to
// pass. Empty when the mount passes them or is not known not to.
QString option_without_shared_locks(const MountEntry &mount);

// The section of the manual (named in the refusal) that explains the check
// and its setting.
QString share_check_manual_section();

// Checks the data folder. Failed (keyed M_STORE_SHARE_WITHOUT_LOCKS) when
// its mount does not pass locks and `allowed` is false; the folder's lock is
// then refused for the rest of the run, so nothing is stored. Done with the
// error filled in when `allowed` overrides it (for the journal). A mount
// table that cannot be read is passed over (Done): the check only refuses
// what it knows.
Result check_data_share(const QString &data_dir, bool allowed,
                        const QString &mountinfo = QStringLiteral("/proc/self/mountinfo"));
