#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reading and changing the Windows-1250, CR LF text files of the data folder.
// Only this module opens data files. A file is read whole and fresh on every
// call: other stations may have changed it since the last one.

enum class ReadStatus
{
    Ok,
    Missing,
    Failed
};

// Lines without their line ends. CR LF and a bare LF both end a line; a last
// line without a line end still counts; the empty text after the final line
// end is not a line.
ReadStatus read_lines(const QString &path, QStringList *lines, QString *error = nullptr);
ReadStatus read_raw_lines(const QString &path, QList<QByteArray> *lines, QString *error = nullptr);
QList<QByteArray> split_raw_lines(const QByteArray &content);
// Hands every line's Windows-1250 bytes (without the line end) and its
// number from 1 to `on_line` until it returns false, without a copy of each
// line: for readers of many big files.
ReadStatus scan_raw_lines(const QString &path,
                          const std::function<bool(QByteArrayView line, int number)> &on_line,
                          QString *error = nullptr);

// The bytes these lines take in a data file: Windows-1250, CR LF after each.
QByteArray encode_lines(const QStringList &lines);

// Appends one line and its CR LF, creating the file when it does not exist.
bool append_line(const QString &path, const QString &line, QString *error = nullptr);
bool append_lines(const QString &path, const QStringList &lines, QString *error = nullptr);
// The same for logs, without waiting for the disk: a frame log line is
// written many times a second and is worth nothing after a power cut.
bool append_log_lines(const QString &path, const QStringList &lines, QString *error = nullptr);

// Replaces the whole file with these lines, each ended by CR LF. The new
// content is written to a scratch file unique to this process in the same
// folder, flushed to disk and renamed over the target, so the target always
// holds either its old or its new content, whatever happens in between.
bool write_lines(const QString &path, const QStringList &lines, QString *error = nullptr);
// Replaces a file whole with bytes already in their final form (the ticket
// file holds the printer's own bytes), as write_lines does.
bool write_file_bytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same without waiting for the disk, for a file that is rewritten several
// times a second and only matters while the program runs (the weight file).
bool write_transient_lines(const QString &path, const QStringList &lines, QString *error = nullptr);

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

    static LineAction copy() { return {Copy, {}}; }
    static LineAction drop() { return {Drop, {}}; }
    static LineAction replace(const QString &line) { return {Replace, line}; }
    // Gives up the whole change: the file is left exactly as it was.
    static LineAction stop() { return {Stop, {}}; }
};

// line: the decoded text of the line; number: its number in the file, from 1.
using LineRule = std::function<LineAction(const QString &line, int number)>;

enum class RewriteStatus
{
    Ok,
    Missing,       // the target does not exist; nothing was written
    ReadFailed,    // the target could not be read; nothing was written
    ScratchFailed, // the scratch file could not be created or written; target unchanged
    CommitFailed,  // the scratch file could not replace the target; target unchanged
    Stopped,       // the rule gave up; nothing was written
};

// The same rule on the line's Windows-1250 bytes, for rewrites of big files
// that can decide without decoding every line.
using RawLineRule = std::function<LineAction(QByteArrayView line, int number)>;

// Changes a file in place line by line. Copied lines keep their bytes exactly.
// Lines keep their order; a rule that drops every line leaves an empty file.
// The target is never missing or half-written (see write_lines).
RewriteStatus rewrite_file(const QString &path, const LineRule &rule, QString *error = nullptr);
RewriteStatus rewrite_file_raw(const QString &path, const RawLineRule &rule,
                               QString *error = nullptr);

// The text of the common write-failure message, with its step number when
// one is given: "Błąd zapisu do pliku (2)! Dysk zabezpieczony ...".
QString write_error_text(int step = 0);
