#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// The system calls that change files, checked to the last byte. Every write
// of the data folder goes through here, for two reasons: Qt 6.4 does not
// report every failure of a small write (QSaveFile keeps it in its buffer
// until commit, and an empty scratch file can then take the target's
// place), and tests must be able to make any one of these calls fail, or
// kill the process at it, to show that nothing is lost.

namespace file_io {

// The raw calls, each counted by the fault plan below. They return what the
// system call returns and leave errno set.
int open(const QString &path, int flags, mode_t mode = 0644);
ssize_t write(int fd, const char *data, size_t size);
int fsync(int fd);
int close(int fd);
int rename(const QString &from, const QString &to);
int link(const QString &from, const QString &to);
int unlink(const QString &path);
int ftruncate(int fd, off_t size);
int truncate(const QString &path, off_t size);

// Reads the whole file: as long as it was when opened, or to its end when
// it reports a size of 0 (the kernel's files in /proc and /sys). False with
// errno on failure; ENOENT when it does not exist, so that a caller can tell
// a missing file from one that cannot be read. Counted by the fault plan as
// one read of `path`.
bool read_file(const QString &path, QByteArray *content);
// Reads the whole file as read_file does, but only a plain file whose real
// place, links followed, lies inside `folder` (itself taken with its links
// followed): a link that leads out of it is refused with EXDEV. The place
// checked is that of what was opened, so a link swapped in between cannot
// slip through.
bool read_file_inside(const QString &path, const QString &folder, QByteArray *content);
// Reads `size` bytes from `offset` (fewer at the end of the file).
bool read_part(const QString &path, qint64 offset, qint64 size, QByteArray *content);
// Reads the file as read_file does, but hands it to `on_chunk` a piece of
// at most `chunk_size` bytes at a time (through one buffer, valid during the
// call) until it returns false: a reader that looks at each line once need
// not hold a whole monthly file in memory. Counted as one read of `path`.
bool read_chunks(const QString &path, qsizetype chunk_size,
                 const std::function<bool(const char *data, qsizetype size)> &on_chunk);

// Writes all bytes, retrying short writes; false with errno on failure.
bool write_fully(int fd, const QByteArray &bytes);

// Syncs the folder itself, so that a rename or a new file in it survives a
// power loss. File systems that cannot sync a folder count as synced.
bool sync_folder(const QString &folder);

// "<folder>/.<name>.<host>-<pid>-<n>.tmp": a name beside the target that no
// other process on any station can choose. The leftover sweep recognises it.
QString scratch_path(const QString &target, const char *kind = "tmp");
QString host_name();

// Replaces the file whole: scratch file, every byte checked, synced, renamed
// over the target, folder synced. On failure the target is untouched and the
// scratch file removed; `error` gets the system's words.
// `at_rename` tells a failure to take the target's place from one of the
// scratch file.
// `durable` false: not synced, for files that only matter while the
// program runs (the shared weight file, logs).
bool write_whole_file(const QString &path, const QByteArray &bytes, QString *error,
                      bool *at_rename = nullptr, bool durable = true);

// Appends the bytes in one write with O_APPEND and syncs them. A failed or
// short write is cut back to the file's previous length before the failure
// is reported, so false means the file is as it was and true means all of
// the bytes are there. `prefix_if_unterminated` goes before the bytes when
// the file does not end with a line feed, so a torn last line never glues
// onto the new one. The caller holds the data-folder lock when other
// stations append to the same file.
bool append_bytes(const QString &path, const QByteArray &bytes, QString *error,
                  const QByteArray &prefix_if_unterminated = {}, bool durable = true);

// The system's words for errno, for the journal and the operator.
QString error_text(int err);

// --- faults, for tests only -------------------------------------------------

struct FaultPlan
{
    enum Call
    {
        AnyCall,
        OpenCall,
        WriteCall,
        FsyncCall,
        CloseCall,
        RenameCall,
        LinkCall,
        UnlinkCall,
        TruncateCall,
        ReadCall,
    };
    enum Kind
    {
        None,
        Fail,       // the call fails with `err`
        ShortWrite, // a write writes half of its bytes (other calls fail with `err`)
        Kill,       // the process is killed with SIGKILL at the call
    };
    Kind kind = None;
    int at_call = 0;         // counted from 1 after the plan is set
    Call only = AnyCall;     // which calls are counted and fail
    int err = 5;             // EIO
    bool persistent = false; // every call from at_call on, not only that one
    // When set, only the calls on a file of this name are counted (the
    // calls that name a path: reads, opens, renames, links, unlinks).
    QString file;
    // Called before each counted call with the path it names (empty for a
    // call on a descriptor): lets a test see the folder as it is then.
    std::function<void(Call call, const QString &path)> before_call;
};

void set_fault_plan(const FaultPlan &plan);
void clear_fault_plan();
// Calls made since the plan was last set (also while no fault is planned).
int calls_counted();

} // namespace file_io
