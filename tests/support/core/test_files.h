#pragma once

// Small helpers of the file tests: exact bytes in and out, and a way to make
// a write fail even for root (the inode attributes of ext4 and friends).

#include "core/store/codepage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

inline QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void put_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The bytes of a data file holding these lines: Windows-1250, CR LF.
inline QByteArray lines_bytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += cp1250_encode(line) + "\r\n";
    return out;
}

// The folder of one test class, emptied between its cases (scratch files
// left by a failed case included) so each case starts from nothing.
class ScratchFolder : public QTemporaryDir
{
public:
    void empty() const
    {
        QDir d(path());
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(name);
    }
};

// While alive, the file or folder carries an inode attribute:
// - FS_IMMUTABLE_FL on a folder: no new file can be created in it;
// - FS_APPEND_FL on a file: it can be opened for writing, but nothing can be
//   renamed over it, so a scratch file is written and then cannot take its place.
// `ok` is false where the file system or the process's rights do not allow
// the attribute; tests then skip.
class FileAttribute
{
public:
    FileAttribute(const QString &path, int flag) : path_(path), flag_(flag) { ok = set(true); }
    ~FileAttribute()
    {
        if (ok)
            set(false);
    }
    FileAttribute(const FileAttribute &) = delete;
    FileAttribute &operator=(const FileAttribute &) = delete;
    bool ok = false;

private:
    bool set(bool on)
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | flag_) : (flags & ~flag_);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString path_;
    int flag_;
};

// How many record changes of a weighing journal's text name this operation.
// The start line that opens a station's journal names its operation too,
// but changes no record (its change field is "*").
inline int journal_changes_of(const QString &text, const QString &operation)
{
    int count = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 4 && fields.at(3) == operation && fields.at(4) != QLatin1String("*"))
            ++count;
    }
    return count;
}
