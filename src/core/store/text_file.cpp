#include "core/store/text_file.h"

#include "core/store/codepage.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"

#include <QFile>

namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString file_error(const QString &what, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 „%2”: %3").arg(what, path, reason);
}

ReadStatus read_all(const QString &path, QByteArray *content, QString *error)
{
    // Inside an operation a file reads as the operation would leave it.
    if (const DataOperation *op = DataOperation::collecting(path)) {
        bool exists = false;
        if (op->staged(path, content, &exists))
            return ReadStatus::Ok;
    }
    QFile file(path);
    if (!file.exists()) {
        set_error(error, file_error(QStringLiteral("Brak pliku"), path,
                                    QStringLiteral("plik nie istnieje")));
        return ReadStatus::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        set_error(error,
                  file_error(QStringLiteral("Nie można otworzyć pliku"), path, file.errorString()));
        return ReadStatus::Failed;
    }
    *content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        set_error(error,
                  file_error(QStringLiteral("Błąd odczytu pliku"), path, file.errorString()));
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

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

ReadStatus read_lines(const QString &path, QStringList *lines, QString *error)
{
    lines->clear();
    QByteArray content;
    const ReadStatus status = read_all(path, &content, error);
    if (status != ReadStatus::Ok)
        return status;
    for_each_line(content, [&](const char *p, qsizetype n) { lines->append(cp1250_decode(p, n)); });
    return ReadStatus::Ok;
}

ReadStatus scan_raw_lines(const QString &path,
                          const std::function<bool(QByteArrayView line, int number)> &on_line,
                          QString *error)
{
    QByteArray content;
    const ReadStatus status = read_all(path, &content, error);
    if (status != ReadStatus::Ok)
        return status;
    int number = 0;
    bool going = true;
    for_each_line(content, [&](const char *p, qsizetype n) {
        if (going)
            going = on_line(QByteArrayView(p, n), ++number);
    });
    return ReadStatus::Ok;
}

ReadStatus read_raw_lines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    lines->clear();
    QByteArray content;
    const ReadStatus status = read_all(path, &content, error);
    if (status == ReadStatus::Ok)
        *lines = split_raw_lines(content);
    return status;
}

bool append_lines(const QString &path, const QStringList &lines, QString *error)
{
    const QByteArray bytes = encoded_lines(lines);
    // A file whose last line lost its line end (a write cut short, an edit
    // by hand) must not glue that line to the new one: the new record would
    // be unreadable too. Start on a fresh line instead.
    const QByteArray fresh_line("\r\n", 2);
    if (DataOperation *op = DataOperation::collecting(path))
        return op->stage_append(path, bytes, fresh_line, error);
    return file_io::append_bytes(path, bytes, error, fresh_line);
}

bool append_log_lines(const QString &path, const QStringList &lines, QString *error)
{
    const QByteArray bytes = encoded_lines(lines);
    return file_io::append_bytes(path, bytes, error, QByteArray("\r\n", 2), false);
}

bool append_line(const QString &path, const QString &line, QString *error)
{
    return append_lines(path, QStringList{line}, error);
}

namespace {

// Inside an operation the new content waits for its commit; otherwise it
// replaces the file at once, through a synced scratch file renamed over it.
RewriteStatus commit_bytes(const QString &path, const QByteArray &bytes, QString *error)
{
    if (DataOperation *op = DataOperation::collecting(path)) {
        op->stage_replace(path, bytes);
        return RewriteStatus::Ok;
    }
    bool at_rename = false;
    if (file_io::write_whole_file(path, bytes, error, &at_rename))
        return RewriteStatus::Ok;
    return at_rename ? RewriteStatus::CommitFailed : RewriteStatus::ScratchFailed;
}

} // namespace

bool write_lines(const QString &path, const QStringList &lines, QString *error)
{
    const QByteArray bytes = encoded_lines(lines);
    return commit_bytes(path, bytes, error) == RewriteStatus::Ok;
}

bool write_file_bytes(const QString &path, const QByteArray &bytes, QString *error)
{
    return commit_bytes(path, bytes, error) == RewriteStatus::Ok;
}

bool write_transient_lines(const QString &path, const QStringList &lines, QString *error)
{
    const QByteArray bytes = encoded_lines(lines);
    return file_io::write_whole_file(path, bytes, error, nullptr, false);
}

RewriteStatus rewrite_file_raw(const QString &path, const RawLineRule &rule, QString *error)
{
    QByteArray content;
    const ReadStatus read = read_all(path, &content, error);
    if (read == ReadStatus::Missing)
        return RewriteStatus::Missing;
    if (read == ReadStatus::Failed)
        return RewriteStatus::ReadFailed;

    QByteArray out;
    out.reserve(content.size() + 256);
    int number = 0;
    bool stopped = false;
    for_each_line(content, [&](const char *p, qsizetype n) {
        if (stopped)
            return;
        const LineAction action = rule(QByteArrayView(p, n), ++number);
        switch (action.kind) {
        case LineAction::Stop:
            stopped = true;
            break;
        case LineAction::Copy:
            out.append(p, n);
            out.append("\r\n", 2);
            break;
        case LineAction::Drop:
            break;
        case LineAction::Replace:
            out += encoded_line(action.replacement);
            break;
        }
    });
    if (stopped)
        return RewriteStatus::Stopped;
    return commit_bytes(path, out, error);
}

RewriteStatus rewrite_file(const QString &path, const LineRule &rule, QString *error)
{
    return rewrite_file_raw(
        path,
        [&](QByteArrayView line, int number) {
            return rule(cp1250_decode(line.data(), line.size()), number);
        },
        error);
}

QString write_error_text(int step)
{
    const QString number = step > 0 ? QStringLiteral(" (%1)").arg(step) : QString();
    return QStringLiteral("Błąd zapisu do pliku%1! Dysk zabezpieczony przed zapisem lub brak "
                          "wolnego miejsca")
        .arg(number);
}
