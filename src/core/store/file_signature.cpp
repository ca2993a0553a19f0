/*
 * Builds a file's signature from its stat data, taking it from this thread's read snapshot when
 * one covers the path. A path that stat cannot reach gives the default signature, with exists
 * false.
 */
#include "core/store/file_signature.h"

#include "core/store/read_snapshot.h"

#include <QFile>

FileSignature file_signature(const QString &path)
{
    // A Missing answer also returns here. A file created after the snapshot was taken stays
    // unseen, as it is to the snapshot's reads.
    if (FileSignature noted;
        ReadSnapshot::find_signature(path, &noted) != ReadSnapshot::Lookup::NotCovered)
        return noted;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return file_signature_of(st);
}

FileSignature file_signature_of(const struct stat &st)
{
    FileSignature s;
    s.exists = true;
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    // Seconds and nanoseconds fold into one count: 3 s and 5 ns give 3000000005.
    s.mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}
