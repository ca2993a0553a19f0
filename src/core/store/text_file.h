#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/store/result.h"

#include <functional>
#include <optional>

// Reading and changing the Windows-1250, CR LF text files of the data folder.
// Only this module opens data files. A file is read whole and fresh on every
// call: other stations may have changed it since the last one.

// Lines without their line ends. CR LF and a bare LF both end a line; a last
// line without a line end still counts; the empty text after the final line
// end is not a line. Missing when the file does not exist, Failed when it
// cannot be read; `affected` is the number of lines.
Result read_lines(const QString &path, QStringList *lines);
// The same for a file whose absence means "nothing yet" (a new folder's
// defaults): a missing file gives no lines and Done; one that cannot be read
// is still a failure, never taken for empty.
Result read_lines_if_any(const QString &path, QStringList *lines);
Result read_raw_lines(const QString &path, QList<QByteArray> *lines);
// The whole content as it is, for the files that are not text (operator.txt).
Result read_file_bytes(const QString &path, QByteArray *content);
// The same for a file that must lie inside `folder` (file_io::read_file_inside).
Result read_file_bytes_inside(const QString &path, const QString &folder, QByteArray *content);
QList<QByteArray> split_raw_lines(const QByteArray &content);
// The same lines as views into `content` (valid while it lives and is not
// changed): for readers that pass over most lines of big files, which need
// no copy of a line they skip.
QList<QByteArrayView> line_views(const QByteArray &content);
// Hands every line's Windows-1250 bytes (without the line end) and its
// number from 1 to `on_line` until it returns false, without a copy of each
// line: for readers of many big files.
Result scan_raw_lines(const QString &path,
                      const std::function<bool(QByteArrayView line, int number)> &on_line);

// The bytes these lines take in a data file: Windows-1250, CR LF after each.
QByteArray encode_lines(const QStringList &lines);

// Appends one line and its CR LF, creating the file when it does not exist.
// A failure to write gives the common write error (see write_error_text),
// with the system's words in its detail.
Result append_line(const QString &path, const QString &line);
Result append_lines(const QString &path, const QStringList &lines);
// The same for logs, without waiting for the disk: a frame log line is
// written many times a second and is worth nothing after a power cut.
Result append_log_lines(const QString &path, const QStringList &lines);
// Waits until what was appended without waiting has reached the disk: one
// sync for many appends. Missing when the file does not exist.
Result sync_file(const QString &path);

// The step numbers that the write error of one kind of change carries: the
// scratch file cannot be written, or cannot take the file's place.
struct WriteSteps
{
    int scratch = 0;
    int commit = 2;
};

// Replaces the whole file with these lines, each ended by CR LF. The new
// content is written to a scratch file unique to this process in the same
// folder, flushed to disk and renamed over the target, so the target always
// holds either its old or its new content, whatever happens in between.
Result write_lines(const QString &path, const QStringList &lines, WriteSteps steps = {});
// Replaces a file whole with bytes already in their final form (the ticket
// file holds the printer's own bytes), as write_lines does.
Result write_file_bytes(const QString &path, const QByteArray &bytes, WriteSteps steps = {});

// The same without waiting for the disk, for a file that is rewritten several
// times a second and only matters while the program runs (the weight file).
Result write_transient_lines(const QString &path, const QStringList &lines);

// What to do with one line of a file being changed in place.
struct LineAction
{
    enum Kind
    {
        Copy,
        Drop,
        Replace,
        Stop
    };
    Kind kind = Copy;
    QString replacement;
    StoreError why; // Stop: what the change fails with

    static LineAction copy() { return {Copy, {}, {}}; }
    static LineAction drop() { return {Drop, {}, {}}; }
    static LineAction replace(const QString &line) { return {Replace, line, {}}; }
    // Gives up the whole change: the file is left exactly as it was, and the
    // change fails with `why`.
    static LineAction stop(const StoreError &why) { return {Stop, {}, why}; }
};

// line: the decoded text of the line; number: its number in the file, from 1.
using LineRule = std::function<LineAction(const QString &line, int number)>;

// The same rule on the line's Windows-1250 bytes, for rewrites of big files
// that can decide without decoding every line.
using RawLineRule = std::function<LineAction(QByteArrayView line, int number)>;

// Changes a file in place line by line. Copied lines keep their bytes exactly.
// Lines keep their order; a rule that drops every line leaves an empty file,
// and one that copies every line leaves the file untouched (not rewritten).
// The target is never missing or half-written (see write_lines).
// Missing when the target does not exist (nothing written); Failed when it
// cannot be read, when a rule stops, or with the write error of `steps`.
Result rewrite_file(const QString &path, const LineRule &rule, WriteSteps steps = {});
Result rewrite_file_raw(const QString &path, const RawLineRule &rule, WriteSteps steps = {});

// Which lines a replacement or deletion takes, decided on the line's bytes.
// A line that must stop the whole change (it cannot be read, and might be
// the one meant) gives a StoreError in `stop`.
using LineMatch = std::function<bool(QByteArrayView line, int number, StoreError *stop)>;
// The same on the decoded text, for the small master files.
LineMatch text_match(std::function<bool(const QString &line)> test);

// The one way to replace or delete lines in place: every line the match
// takes is put out by `replacement`, or dropped when there is none; all
// other lines keep their bytes and order. `affected` counts the lines taken.
Result replace_lines(const QString &path, const LineMatch &match,
                     const std::optional<QString> &replacement, WriteSteps steps = {});

// Removes a file whole (a marker file). Missing when it was not there.
Result remove_file(const QString &path);

// The common write failure, keyed for the message table.
StoreError write_error(const QString &path, const QString &detail, int step = 0);
// The text of the common write-failure message, with its step number when
// one is given: "Błąd zapisu do pliku (2)! Dysk zabezpieczony ...".
QString write_error_text(int step = 0);
