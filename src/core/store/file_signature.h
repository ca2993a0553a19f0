#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// What tells one version of a file from another without reading it: the
// stations change record files only by renaming a whole new file over the
// old one, which gives a new inode, or by appending, which changes the size
// and the modification time.
struct FileSignature
{
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtime_ns = 0;

    bool operator==(const FileSignature &) const = default;
};

FileSignature file_signature(const QString &path);
FileSignature file_signature_of(const struct stat &st);
