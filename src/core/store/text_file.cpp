#include "core/store/text_file.h"

#include "core/store/codepage.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/store_messages.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

QString step_text(int step)
{
    return step > 0 ? QStringLiteral(" (%1)").arg(step) : QString();
}

QString file_error(const QString &what, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 „%2”: %3").arg(what, path, reason);
}

Result read_failure(const QString &path, const QString &what, const QString &reason)
{
    const QString text = file_error(what, path, reason);
    return Result::failed(StoreError::of_file(path, text, text));
}

Result read_error(const QString &path)
{
    // Only a file that is not there is missing; one that is there but
    // cannot be read is a failure, never taken for an empty file.
    if (errno == ENOENT) {
        Result missing = Result::missing(path);
        missing.error.message =
            file_error(QStringLiteral("Brak pliku"), path, QStringLiteral("plik nie istnieje"));
        return missing;
    }
    return read_failure(path, QStringLiteral("Błąd odczytu pliku"), file_io::error_text(errno));
}

Result read_all(const QString &path, QByteArray *content)
{
    // Inside an operation a file reads as the operation would leave it.
    if (const DataOperation *op = DataOperation::collecting(path)) {
        bool exists = false;
        QString unreadable;
        if (op->staged(path, content, &exists, &unreadable)) {
            if (!unreadable.isEmpty())
                return Result::failed(StoreError::of_file(path, unreadable, unreadable));
            return Result::done();
        }
    }
    if (!file_io::read_file(path, content))
        return read_error(path);
    return Result::done();
}

// A file is read a piece at a time through this much memory: large enough
// that the calls cost nothing beside the reading, small enough to stay in
// the cache and to spare a reader of a 16 MB month the whole copy.
constexpr qsizetype kReadChunk = 256 * 1024;

// Hands the lines of a file to `on_line` as for_each_line does, taking the
// file in pieces: a line cut by the end of a piece waits in `partial_` for
// the rest.
class LineSplitter
{
public:
    explicit LineSplitter(std::function<bool(const char *p, qsizetype n)> on_line)
        : on_line_(std::move(on_line))
    {
    }

    bool feed(const char *data, qsizetype size)
    {
        qsizetype start = 0;
        if (!partial_.isEmpty()) {
            const void *nl = memchr(data, '\n', size_t(size));
            if (!nl) {
                partial_.append(data, size);
                return true;
            }
            const qsizetype end = static_cast<const char *>(nl) - data;
            partial_.append(data, end);
            const bool going = line(partial_.constData(), partial_.size());
            partial_.clear();
            if (!going)
                return false;
            start = end + 1;
        }
        while (start < size) {
            const void *nl = memchr(data + start, '\n', size_t(size - start));
            if (!nl) {
                partial_.append(data + start, size - start);
                return true;
            }
            const qsizetype end = static_cast<const char *>(nl) - data;
            if (!line(data + start, end - start))
                return false;
            start = end + 1;
        }
        return true;
    }

    // The last line, when the file does not end with a line end.
    void finish()
    {
        if (!partial_.isEmpty())
            line(partial_.constData(), partial_.size());
        partial_.clear();
    }

private:
    bool line(const char *p, qsizetype n)
    {
        if (n > 0 && p[n - 1] == '\r')
            --n;
        return on_line_(p, n);
    }

    std::function<bool(const char *p, qsizetype n)> on_line_;
    QByteArray partial_;
};

template <typename OnLine> void for_each_line(const QByteArray &content, OnLine on_line)
{
    const char *data = content.constData();
    const qsizetype size = content.size();
    qsizetype start = 0;
    while (start < size) {
        const void *nl = memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data : size;
        qsizetype len = end - start;
        if (len > 0 && data[start + len - 1] == '\r')
            --len;
        on_line(data + start, len);
        start = end + 1;
    }
}

QByteArray encoded_line(const QString &line)
{
    QByteArray bytes = cp1250_encode(line);
    bytes.append("\r\n", 2);
    return bytes;
}

QByteArray encoded_lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encoded_line(line);
    return bytes;
}

} // namespace

QByteArray encode_lines(const QStringList &lines)
{
    return encoded_lines(lines);
}

QList<QByteArray> split_raw_lines(const QByteArray &content)
{
    QList<QByteArray> lines;
    for_each_line(content, [&](const char *p, qsizetype n) { lines.append(QByteArray(p, n)); });
    return lines;
}

QList<QByteArrayView> line_views(const QByteArray &content)
{
    QList<QByteArrayView> lines;
    for_each_line(content, [&](const char *p, qsizetype n) { lines.append(QByteArrayView(p, n)); });
    return lines;
}

Result read_lines(const QString &path, QStringList *lines)
{
    lines->clear();
    QByteArray content;
    Result read = read_all(path, &content);
    if (!read.ok())
        return read;
    for_each_line(content, [&](const char *p, qsizetype n) { lines->append(cp1250_decode(p, n)); });
    return Result::done(int(lines->size()));
}

Result read_lines_if_any(const QString &path, QStringList *lines)
{
    const Result read = read_lines(path, lines);
    return read.status == Result::Missing ? Result::done() : read;
}

Result scan_raw_lines(const QString &path,
                      const std::function<bool(QByteArrayView line, int number)> &on_line)
{
    int number = 0;
    bool going = true;
    const auto each_line = [&](const char *p, qsizetype n) {
        if (going)
            going = on_line(QByteArrayView(p, n), ++number);
        return going;
    };
    // Inside an operation the file reads as the operation would leave it,
    // which only the whole content can tell.
    if (DataOperation::collecting(path)) {
        QByteArray content;
        Result read = read_all(path, &content);
        if (!read.ok())
            return read;
        for_each_line(content, each_line);
        return Result::done(number);
    }
    LineSplitter lines(each_line);
    if (!file_io::read_chunks(path, kReadChunk,
                              [&](const char *p, qsizetype n) { return lines.feed(p, n); }))
        return read_error(path);
    if (going)
        lines.finish();
    return Result::done(number);
}

Result read_raw_lines(const QString &path, QList<QByteArray> *lines)
{
    lines->clear();
    QByteArray content;
    Result read = read_all(path, &content);
    if (!read.ok())
        return read;
    *lines = split_raw_lines(content);
    return Result::done(int(lines->size()));
}

Result read_file_bytes(const QString &path, QByteArray *content)
{
    content->clear();
    return read_all(path, content);
}

Result read_file_bytes_inside(const QString &path, const QString &folder, QByteArray *content)
{
    if (!file_io::read_file_inside(path, folder, content))
        return read_error(path);
    return Result::done();
}

Result append_lines(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = encoded_lines(lines);
    // A file whose last line lost its line end (a write cut short, an edit
    // by hand) must not glue that line to the new one: the new record would
    // be unreadable too. Start on a fresh line instead.
    const QByteArray fresh_line("\r\n", 2);
    QString detail;
    const bool written = [&] {
        if (DataOperation *op = DataOperation::collecting(path))
            return op->stage_append(path, bytes, fresh_line, &detail);
        return file_io::append_bytes(path, bytes, &detail, fresh_line);
    }();
    return written ? Result::done(int(lines.size())) : Result::failed(write_error(path, detail));
}

Result append_log_lines(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = encoded_lines(lines);
    QString detail;
    if (file_io::append_bytes(path, bytes, &detail, QByteArray("\r\n", 2), false))
        return Result::done(int(lines.size()));
    return Result::failed(write_error(path, detail));
}

Result sync_file(const QString &path)
{
    const int fd = file_io::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result::missing(path)
                               : Result::failed(write_error(path, file_io::error_text(errno)));
    const bool synced = file_io::fsync(fd) == 0;
    const int err = errno;
    file_io::close(fd);
    return synced ? Result::done() : Result::failed(write_error(path, file_io::error_text(err)));
}

Result append_line(const QString &path, const QString &line)
{
    return append_lines(path, QStringList{line});
}

namespace {

// Inside an operation the new content waits for its commit; otherwise it
// replaces the file at once, through a synced scratch file renamed over it.
Result commit_bytes(const QString &path, const QByteArray &bytes, WriteSteps steps = {},
                    bool durable = true)
{
    if (durable) {
        if (DataOperation *op = DataOperation::collecting(path)) {
            op->stage_replace(path, bytes);
            return Result::done();
        }
    }
    bool at_rename = false;
    QString detail;
    if (file_io::write_whole_file(path, bytes, &detail, &at_rename, durable))
        return Result::done();
    return Result::failed(write_error(path, detail, at_rename ? steps.commit : steps.scratch));
}

} // namespace

Result write_lines(const QString &path, const QStringList &lines, WriteSteps steps)
{
    return commit_bytes(path, encoded_lines(lines), steps);
}

Result write_file_bytes(const QString &path, const QByteArray &bytes, WriteSteps steps)
{
    return commit_bytes(path, bytes, steps);
}

Result write_transient_lines(const QString &path, const QStringList &lines)
{
    return commit_bytes(path, encoded_lines(lines), {}, false);
}

Result rewrite_file_raw(const QString &path, const RawLineRule &rule, WriteSteps steps)
{
    QByteArray content;
    Result read = read_all(path, &content);
    if (!read.ok())
        return read;

    QByteArray out;
    out.reserve(content.size() + 256);
    int number = 0;
    bool stopped = false;
    bool changed = false;
    StoreError why;
    for_each_line(content, [&](const char *p, qsizetype n) {
        if (stopped)
            return;
        const LineAction action = rule(QByteArrayView(p, n), ++number);
        switch (action.kind) {
        case LineAction::Stop:
            stopped = true;
            why = action.why;
            break;
        case LineAction::Copy:
            out.append(p, n);
            out.append("\r\n", 2);
            break;
        case LineAction::Drop:
            changed = true;
            break;
        case LineAction::Replace:
            changed = true;
            out += encoded_line(action.replacement);
            break;
        }
    });
    if (stopped)
        return Result::failed(why);
    // Nothing to change is nothing to write: a big monthly file is not
    // copied and synced for a key another station already removed, and the
    // file's time does not tell the other stations that it changed.
    if (!changed)
        return Result::done();
    return commit_bytes(path, out, steps);
}

Result rewrite_file(const QString &path, const LineRule &rule, WriteSteps steps)
{
    return rewrite_file_raw(
        path,
        [&](QByteArrayView line, int number) {
            return rule(cp1250_decode(line.data(), line.size()), number);
        },
        steps);
}

LineMatch text_match(std::function<bool(const QString &line)> test)
{
    return [test = std::move(test)](QByteArrayView line, int, StoreError *) {
        return test(cp1250_decode(line.data(), line.size()));
    };
}

Result replace_lines(const QString &path, const LineMatch &match,
                     const std::optional<QString> &replacement, WriteSteps steps)
{
    int count = 0;
    Result result = rewrite_file_raw(
        path,
        [&](QByteArrayView line, int number) {
            StoreError stop;
            const bool taken = match(line, number, &stop);
            if (!stop.ok())
                return LineAction::stop(stop);
            if (!taken)
                return LineAction::copy();
            ++count;
            return replacement ? LineAction::replace(*replacement) : LineAction::drop();
        },
        steps);
    if (result.ok())
        result.affected = count;
    return result;
}

Result remove_file(const QString &path)
{
    if (!QFile::exists(path))
        return Result::missing(path);
    if (file_io::unlink(path) != 0)
        return Result::failed(write_error(path, file_io::error_text(errno)));
    return Result::done(1);
}

StoreError write_error(const QString &path, const QString &detail, int step)
{
    return StoreError::keyed("M_STORE_WRITE_FAILED", {step_text(step)}, path, detail);
}

QString write_error_text(int step)
{
    return store_message("M_STORE_WRITE_FAILED", {step_text(step)});
}
