#include "core/store/text_file.h"

#include "core/store/codepage.h"

#include <QFile>
#include <QSaveFile>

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

bool write_all(QIODevice &dev, const QByteArray &bytes)
{
    return dev.write(bytes) == bytes.size();
}

QByteArray encoded_line(const QString &line)
{
    QByteArray bytes = cp1250_encode(line);
    bytes.append("\r\n", 2);
    return bytes;
}

} // namespace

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
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encoded_line(line);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        set_error(error, file_error(QStringLiteral("Nie można otworzyć pliku do zapisu"), path,
                                    file.errorString()));
        return false;
    }
    // A file whose last line lost its line end (a write cut short, an edit
    // by hand) must not glue that line to the new one: the new record would
    // be unreadable too. Start on a fresh line instead.
    if (file.size() > 0 && file.seek(file.size() - 1)) {
        char last = '\n';
        if (file.read(&last, 1) == 1 && last != '\n')
            bytes.prepend("\r\n", 2);
    }
    // One write call, so a line shared with other stations is never split.
    if (!write_all(file, bytes) || !file.flush()) {
        set_error(error,
                  file_error(QStringLiteral("Błąd zapisu do pliku"), path, file.errorString()));
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        set_error(error,
                  file_error(QStringLiteral("Błąd zapisu do pliku"), path, file.errorString()));
        return false;
    }
    return true;
}

bool append_line(const QString &path, const QString &line, QString *error)
{
    return append_lines(path, QStringList{line}, error);
}

namespace {

// QSaveFile writes a uniquely named scratch file beside the target, syncs it
// and renames it over the target; until commit() the target is untouched.
// The direct-write fallback stays off: a folder we cannot create files in
// must fail rather than truncate the target.
RewriteStatus commit_bytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        set_error(error, file_error(QStringLiteral("Nie można utworzyć pliku tymczasowego dla"),
                                    path, out.errorString()));
        return RewriteStatus::ScratchFailed;
    }
    if (!write_all(out, bytes)) {
        set_error(error, file_error(QStringLiteral("Błąd zapisu pliku tymczasowego dla"), path,
                                    out.errorString()));
        out.cancelWriting();
        return RewriteStatus::ScratchFailed;
    }
    if (!out.commit()) {
        set_error(error,
                  file_error(QStringLiteral("Nie można zastąpić pliku"), path, out.errorString()));
        return RewriteStatus::CommitFailed;
    }
    return RewriteStatus::Ok;
}

} // namespace

bool write_lines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encoded_line(line);
    return commit_bytes(path, bytes, error) == RewriteStatus::Ok;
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
