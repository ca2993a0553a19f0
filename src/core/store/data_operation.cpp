#include "core/store/data_operation.h"

#include "core/store/file_io.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct DataOperation::Change
{
    QString path; // absolute
    bool existed = false;
    qint64 size_before = 0;
    bool replace = false;
    QByteArray bytes; // the new content (replace) or the bytes appended
    QString scratch;  // replace: the new content until it takes the target's place
    QString backup;   // replace of an existing file: the old content
};

namespace {

thread_local DataOperation *t_current = nullptr;

StoreError change_write_error(const QString &path, const QString &detail)
{
    return StoreError::keyed("M_STORE_CHANGE_WRITE_FAILED", {path}, path, detail);
}

const QString kJournalHead = QStringLiteral("WAGA-DZIENNIK 1");

QString clean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString journal_path(const QString &dir)
{
    return QDir(dir).filePath(DataOperation::journal_name());
}

bool stat_path(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

bool exists(const QString &path)
{
    struct stat st;
    return stat_path(path, &st);
}

QString name_in(const QString &dir, const QString &path)
{
    return QDir(dir).relativeFilePath(path);
}

// --- the journal -----------------------------------------------------------

struct JournalEntry
{
    bool replace = false;
    QString target, scratch, backup; // names in the folder; backup empty: none
    bool existed = false;
    qint64 size_before = 0;
    QByteArray appended;
};

const QByteArray kJournalDone = QByteArrayLiteral("zatwierdzona\n");

// A journal is done when its last line is the mark that commit() syncs
// after every change is in place: its changes stay, whatever else the
// folder shows, because the operation was reported as done.
bool journal_done(const QByteArray &text)
{
    return text.endsWith("\n" + kJournalDone);
}

bool parse_journal(const QByteArray &text, QList<JournalEntry> *entries)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || QString::fromUtf8(lines[0]) != kJournalHead)
        return false;
    int count = -1;
    for (const QByteArray &raw : lines.mid(1)) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f[0] == QLatin1String("zastap") && f.size() == 4) {
            JournalEntry e;
            e.replace = true;
            e.target = f[1];
            e.scratch = f[2];
            e.existed = f[3] != QLatin1String("-");
            e.backup = e.existed ? f[3] : QString();
            entries->append(e);
        } else if (f[0] == QLatin1String("dopisz") && f.size() == 4) {
            JournalEntry e;
            e.target = f[1];
            e.existed = f[2] != QLatin1String("-");
            bool ok = true;
            e.size_before = e.existed ? f[2].toLongLong(&ok) : 0;
            if (!ok)
                return false;
            e.appended = QByteArray::fromBase64(f[3].toLatin1());
            entries->append(e);
        } else if (f[0] == QLatin1String("koniec") && f.size() == 2) {
            count = f[1].toInt();
        }
    }
    return count == entries->size();
}

// Undoes the entries in reverse order. Each step can be repeated: a journal
// undone halfway is undone again from the start.
bool undo_entries(const QString &dir, const QList<JournalEntry> &entries, QString *error)
{
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const JournalEntry &e = entries[i];
        const QString target = QDir(dir).filePath(e.target);
        if (e.replace) {
            const QString scratch = QDir(dir).filePath(e.scratch);
            if (e.existed) {
                const QString backup = QDir(dir).filePath(e.backup);
                // No backup left: it already took its place again.
                if (exists(backup)) {
                    if (file_io::rename(backup, target) != 0) {
                        *error = QStringLiteral("„%1”: %2").arg(target, file_io::error_text(errno));
                        return false;
                    }
                    // Renaming a link over the same file leaves both names.
                    if (exists(backup))
                        file_io::unlink(backup);
                }
            } else if (exists(target) && !exists(scratch)) {
                // The file was new: it goes again, unless it was never made.
                if (file_io::unlink(target) != 0) {
                    *error = QStringLiteral("„%1”: %2").arg(target, file_io::error_text(errno));
                    return false;
                }
            }
            if (exists(scratch))
                file_io::unlink(scratch);
        } else {
            struct stat st;
            if (!stat_path(target, &st))
                continue;
            if (!e.existed) {
                if (file_io::unlink(target) != 0) {
                    *error = QStringLiteral("„%1”: %2").arg(target, file_io::error_text(errno));
                    return false;
                }
            } else if (st.st_size > e.size_before) {
                // Cut back is what counts; a sync that fails here cannot
                // make the old length any less true for the next reader.
                const int fd = file_io::open(target, O_WRONLY);
                const bool cut = fd >= 0 && file_io::ftruncate(fd, e.size_before) == 0;
                const int err = errno;
                if (fd >= 0) {
                    file_io::fsync(fd);
                    ::close(fd);
                }
                if (!cut) {
                    *error = QStringLiteral("„%1”: %2").arg(target, file_io::error_text(err));
                    return false;
                }
            }
        }
    }
    // The old contents are back in place whether or not the folder can be
    // synced; a folder that cannot is reported by the next change.
    file_io::sync_folder(dir);
    return true;
}

// Marks the journal done and syncs it: the moment a change is done. The
// journal's name is already synced into the folder (it was written whole),
// so only the file's own sync counts; a folder that later fails to sync
// the journal's removal can bring back only a journal that says done, and
// no station undoes that. On failure the mark is cut off again, so that a
// journal found later is undone.
bool mark_journal_done(const QString &dir, const QByteArray &journal, int *err)
{
    const QString path = journal_path(dir);
    const int fd = file_io::open(path, O_WRONLY | O_APPEND);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    if (file_io::write_fully(fd, kJournalDone) && file_io::fsync(fd) == 0) {
        ::close(fd);
        return true;
    }
    *err = errno;
    const bool cut = ::ftruncate(fd, journal.size()) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!cut) {
        // Whether the mark reached the disk is not known: the journal is
        // written again without it; if even that fails, the undo that
        // follows is what the folder has to go by.
        QString ignored;
        file_io::write_whole_file(path, journal, &ignored);
    }
    return false;
}

// Removes the journal once the change is done or undone. A folder that then
// cannot be synced is only reported: the journal that could come back says
// what happened to it.
bool remove_journal(const QString &dir, QString *error)
{
    if (file_io::unlink(journal_path(dir)) != 0 && errno != ENOENT) {
        *error = file_io::error_text(errno);
        return false;
    }
    if (!file_io::sync_folder(dir))
        qWarning("waga: folder %s not synced after a change: %s", qPrintable(dir),
                 qPrintable(file_io::error_text(errno)));
    return true;
}

StoreError journal_error(const QString &dir, const QString &why)
{
    return StoreError::keyed("M_STORE_JOURNAL_UNDO_FAILED", {journal_path(dir)}, journal_path(dir),
                             why);
}

// A copy of the old content where the file system cannot make a hard link.
bool copy_for_backup(const QString &from, const QString &to)
{
    QByteArray bytes;
    if (!file_io::read_file(from, &bytes))
        return false;
    const int fd = file_io::open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    const bool ok = file_io::write_fully(fd, bytes) && file_io::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

namespace {

QByteArray journal_text(const QString &dir, const QString &name,
                        const QList<DataOperation::Change> &changes)
{
    QByteArray out = kJournalHead.toUtf8() + '\n';
    out += QStringLiteral("operacja\t%1\nstacja\t%2\t%3\t%4\n")
               .arg(name, file_io::host_name())
               .arg(::getpid())
               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd, hh:mm:ss")))
               .toUtf8();
    for (const DataOperation::Change &c : changes) {
        if (c.replace)
            out += QStringLiteral("zastap\t%1\t%2\t%3\n")
                       .arg(name_in(dir, c.path), name_in(dir, c.scratch),
                            c.existed ? name_in(dir, c.backup) : QStringLiteral("-"))
                       .toUtf8();
        else
            out += QStringLiteral("dopisz\t%1\t%2\t")
                       .arg(name_in(dir, c.path),
                            c.existed ? QString::number(c.size_before) : QStringLiteral("-"))
                       .toUtf8() +
                   c.bytes.toBase64() + '\n';
    }
    out += QStringLiteral("koniec\t%1\n").arg(changes.size()).toUtf8();
    return out;
}

} // namespace

DataOperation::DataOperation(const QString &data_dir, const QString &name, int wait_ms)
    : dir_(clean(data_dir)), name_(name)
{
    if (t_current) {
        // Joins the open operation: its writes become part of that one.
        outer_ = t_current;
        return;
    }
    lock_ = std::make_unique<DataLock>(dir_, name, wait_ms);
    if (!lock_->held()) {
        error_ = lock_->error();
        return;
    }
    if (const Result undone = undo_unfinished_operation(dir_); !undone.ok()) {
        error_ = undone.error;
        return;
    }
    changes_ = new QList<Change>;
    t_current = this;
}

DataOperation::~DataOperation()
{
    if (t_current == this)
        t_current = nullptr;
    delete changes_;
}

DataOperation *DataOperation::collecting(const QString &path)
{
    if (!t_current)
        return nullptr;
    const QString p = clean(path);
    return p.startsWith(t_current->dir_ + QLatin1Char('/')) ? t_current : nullptr;
}

DataOperation::Change *DataOperation::find(const QString &path)
{
    const QString p = clean(path);
    for (Change &c : *changes_) {
        if (c.path == p)
            return &c;
    }
    return nullptr;
}

const DataOperation::Change *DataOperation::find(const QString &path) const
{
    return const_cast<DataOperation *>(this)->find(path);
}

bool DataOperation::staged(const QString &path, QByteArray *content, bool *exists_after,
                           QString *error) const
{
    if (error)
        error->clear();
    const Change *c = changes_ ? find(path) : nullptr;
    if (!c)
        return false;
    *exists_after = true;
    if (c->replace) {
        *content = c->bytes;
        return true;
    }
    content->clear();
    // The file as it was, up to where this operation appends: a read that
    // fails is reported, never taken for an empty file.
    if (c->existed && !file_io::read_part(c->path, 0, c->size_before, content)) {
        if (error)
            *error = QStringLiteral("Błąd odczytu pliku „%1”: %2")
                         .arg(c->path, file_io::error_text(errno));
        content->clear();
        return true;
    }
    *content += c->bytes;
    return true;
}

bool DataOperation::staged_appended(const QString &path, QByteArray *bytes) const
{
    const Change *c = changes_ ? find(path) : nullptr;
    if (!c || c->replace)
        return false;
    *bytes = c->bytes;
    return true;
}

void DataOperation::stage_replace(const QString &path, const QByteArray &content)
{
    if (Change *c = find(path)) {
        c->replace = true;
        c->bytes = content;
        return;
    }
    Change c;
    c.path = clean(path);
    struct stat st;
    c.existed = stat_path(c.path, &st);
    c.size_before = c.existed ? st.st_size : 0;
    c.replace = true;
    c.bytes = content;
    changes_->append(c);
}

bool DataOperation::stage_append(const QString &path, const QByteArray &bytes,
                                 const QByteArray &prefix, QString *error)
{
    if (Change *c = find(path)) {
        QByteArray now;
        bool there = false;
        QString unreadable;
        staged(path, &now, &there, &unreadable);
        if (!unreadable.isEmpty()) {
            if (error)
                *error = unreadable;
            return false;
        }
        c->bytes += (!now.isEmpty() && !now.endsWith('\n') ? prefix : QByteArray()) + bytes;
        return true;
    }
    Change c;
    c.path = clean(path);
    struct stat st;
    c.existed = stat_path(c.path, &st);
    c.size_before = c.existed ? st.st_size : 0;
    QByteArray head;
    if (c.existed && c.size_before > 0) {
        QByteArray last;
        if (!file_io::read_part(c.path, c.size_before - 1, 1, &last) || last.size() != 1) {
            if (error)
                *error =
                    QStringLiteral("Błąd odczytu pliku „%1”: %2")
                        .arg(c.path, file_io::error_text(last.isEmpty() && errno ? errno : EIO));
            return false;
        }
        if (last[0] != '\n')
            head = prefix;
    }
    c.bytes = head + bytes;
    changes_->append(c);
    return true;
}

Result DataOperation::commit()
{
    if (outer_)
        return Result::done(); // the outer operation commits
    auto fail = [&](const StoreError &e) { return Result::failed(e); };
    if (!ready())
        return fail(error_);
    QList<Change> &changes = *changes_;
    if (changes.isEmpty())
        return Result::done();

    // 1. New contents and backups; the targets are untouched so far.
    auto drop_prepared = [&] {
        for (Change &c : changes) {
            if (!c.scratch.isEmpty())
                ::unlink(QFile::encodeName(c.scratch).constData());
            if (!c.backup.isEmpty())
                ::unlink(QFile::encodeName(c.backup).constData());
        }
    };
    for (Change &c : changes) {
        if (!c.replace)
            continue;
        c.scratch = file_io::scratch_path(c.path, "new");
        const int fd = file_io::open(c.scratch, O_WRONLY | O_CREAT | O_EXCL, 0644);
        bool ok = fd >= 0 && file_io::write_fully(fd, c.bytes) && file_io::fsync(fd) == 0;
        int err = errno;
        if (fd >= 0 && file_io::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok && c.existed) {
            c.backup = file_io::scratch_path(c.path, "old");
            if (file_io::link(c.path, c.backup) != 0) {
                ok = copy_for_backup(c.path, c.backup);
                err = errno;
            }
        }
        if (!ok) {
            drop_prepared();
            return fail(change_write_error(c.path, file_io::error_text(err)));
        }
    }
    QString why;
    const QByteArray journal = journal_text(dir_, name_, changes);
    if (!file_io::write_whole_file(journal_path(dir_), journal, &why)) {
        drop_prepared();
        // The journal may be in place even though its folder could not be
        // synced: then it goes too.
        ::unlink(QFile::encodeName(journal_path(dir_)).constData());
        return fail(change_write_error(journal_path(dir_), why));
    }

    // 3. The changes themselves.
    QString failed_path;
    int err = 0;
    for (const Change &c : changes) {
        if (c.replace) {
            if (file_io::rename(c.scratch, c.path) != 0) {
                failed_path = c.path;
                err = errno;
                break;
            }
            continue;
        }
        const int fd = file_io::open(c.path, O_WRONLY | O_CREAT | O_APPEND, 0644);
        bool ok = fd >= 0 && file_io::write_fully(fd, c.bytes) && file_io::fsync(fd) == 0;
        err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            failed_path = c.path;
            break;
        }
    }
    if (failed_path.isEmpty() && !file_io::sync_folder(dir_)) {
        failed_path = dir_;
        err = errno;
    }
    // A file new in a folder of the data folder (a month's weighing journal)
    // needs its own folder synced to survive a power cut.
    for (const Change &c : changes) {
        const QString folder = QFileInfo(c.path).absolutePath();
        if (failed_path.isEmpty() && !c.existed && folder != dir_ &&
            !file_io::sync_folder(folder)) {
            failed_path = folder;
            err = errno;
        }
    }
    // 4. Done once the journal says so on the disk. Its removal then only
    // tidies up: a journal that stays or comes back is finished, not undone.
    if (failed_path.isEmpty() && !mark_journal_done(dir_, journal, &err))
        failed_path = journal_path(dir_);
    if (failed_path.isEmpty()) {
        if (!remove_journal(dir_, &why))
            qWarning("waga: journal %s of a done change left for the next operation: %s",
                     qPrintable(journal_path(dir_)), qPrintable(why));
        for (const Change &c : changes) {
            if (!c.backup.isEmpty())
                file_io::unlink(c.backup);
        }
        const int count = int(changes.size());
        changes.clear();
        return Result::done(count);
    }

    StoreError e = change_write_error(failed_path, file_io::error_text(err));
    // Undone from what this process knows, also when the journal is
    // already gone (its removal could not be synced).
    QList<JournalEntry> entries;
    parse_journal(journal, &entries);
    QString undo_why;
    if (!undo_entries(dir_, entries, &undo_why) || !remove_journal(dir_, &undo_why)) {
        // Left for the next operation, which undoes it before anything else.
        e.detail += QStringLiteral("; cofnięcie zmiany przy następnej operacji: ") + undo_why;
    }
    changes.clear();
    return fail(e);
}

Result undo_unfinished_operation(const QString &data_dir)
{
    const QString path = journal_path(data_dir);
    QByteArray text;
    if (!file_io::read_file(path, &text)) {
        if (errno == ENOENT)
            return Result::done();
        return Result::failed(journal_error(data_dir, file_io::error_text(errno)));
    }
    QList<JournalEntry> entries;
    if (!parse_journal(text, &entries))
        return Result::failed(journal_error(data_dir, QStringLiteral("nieczytelny dziennik")));
    QString why;
    if (journal_done(text)) {
        // Done and reported as done: only the old contents kept for an undo
        // and the journal itself go.
        for (const JournalEntry &e : std::as_const(entries)) {
            if (!e.backup.isEmpty() && exists(QDir(data_dir).filePath(e.backup)) &&
                file_io::unlink(QDir(data_dir).filePath(e.backup)) != 0 && errno != ENOENT)
                return Result::failed(journal_error(data_dir, file_io::error_text(errno)));
        }
        if (!remove_journal(data_dir, &why))
            return Result::failed(journal_error(data_dir, why));
        return Result::done();
    }
    if (!undo_entries(clean(data_dir), entries, &why) || !remove_journal(data_dir, &why))
        return Result::failed(journal_error(data_dir, why));
    return Result::done();
}

namespace {

const QRegularExpression &leftover_name()
{
    static const QRegularExpression name(
        QStringLiteral("^\\..+\\.([A-Za-z0-9_-]+)-(\\d+)-\\d+\\.(tmp|new|old)$"));
    return name;
}

} // namespace

bool has_leftovers(const QString &data_dir)
{
    const QDir dir(data_dir);
    if (dir.exists(DataOperation::journal_name()))
        return true;
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (leftover_name().match(file).hasMatch())
            return true;
    }
    return false;
}

int sweep_leftovers(const QString &data_dir)
{
    DataOperation op(data_dir, QStringLiteral("porządki"));
    if (!op.ready())
        return 0;
    const QRegularExpression &name = leftover_name();
    const QDateTime day_ago = QDateTime::currentDateTime().addDays(-1);
    int removed = 0;
    const QDir dir(data_dir);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = name.match(info.fileName());
        if (!m.hasMatch())
            continue;
        const bool ours = m.captured(1) == file_io::host_name();
        const pid_t pid = pid_t(m.captured(2).toLongLong());
        // This process has no change under way while it sweeps (it holds
        // the lock), so its own leftovers go as well.
        const bool dead = ours && (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH));
        if (dead || info.lastModified() < day_ago) {
            if (::unlink(QFile::encodeName(info.absoluteFilePath()).constData()) == 0)
                ++removed;
        }
    }
    return removed;
}
