#include "core/remotelog/remote_outbox.h"

#include "core/store/data_lock.h"
#include "core/store/text_file.h"

#include <QByteArray>
#include <QRegularExpression>

namespace {

QString encode(const QString &value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

QString file_name_for(const QString &host)
{
    // A host name becomes part of a file name: only safe characters remain.
    QString safe = host;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("stanowisko");
    return QStringLiteral("zdalny_log_%1.txt").arg(safe);
}

bool same_id(QByteArrayView line, const QString &id)
{
    const QByteArray prefix = id.toLatin1() + '\t';
    return line.startsWith(prefix);
}

} // namespace

QString outbox_line(const OutboxRow &row)
{
    QStringList fields{encode(row.id)};
    for (const QString &v : row.values)
        fields << encode(v);
    return fields.join(QLatin1Char('\t'));
}

bool parse_outbox_line(const QString &line, OutboxRow *row)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 16)
        return false;
    OutboxRow r;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray raw = fields[i].toLatin1();
        for (char c : raw)
            if (uchar(c) < 0x21 || uchar(c) > 0x7e)
                return false;
        const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() != bytes)
            return false;
        if (i == 0)
            r.id = text;
        else
            r.values << text;
    }
    if (r.id.isEmpty())
        return false;
    *row = r;
    return true;
}

RemoteOutbox::RemoteOutbox(const QString &data_dir, const QString &host)
    : data_dir_(data_dir), path_(data_dir + QLatin1Char('/') + file_name_for(host))
{
    path_.replace(QStringLiteral("//"), QStringLiteral("/"));
}

Result RemoteOutbox::append(const OutboxRow &row)
{
    DataLock lock(data_dir_, QStringLiteral("zdalny log"), kLockWaitMs);
    if (!lock.held())
        return Result::failed(lock.error());
    return append_line(path_, outbox_line(row));
}

Result RemoteOutbox::read(QList<OutboxRow> *rows, int *unreadable) const
{
    rows->clear();
    if (unreadable)
        *unreadable = 0;
    QStringList lines;
    const Result r = read_lines(path_, &lines);
    if (!r.ok())
        return r;
    for (const QString &line : lines) {
        OutboxRow row;
        if (parse_outbox_line(line, &row))
            rows->append(row);
        else if (unreadable && !line.isEmpty())
            ++*unreadable;
    }
    return Result::done(int(rows->size()));
}

Result RemoteOutbox::remove(const QString &id)
{
    DataLock lock(data_dir_, QStringLiteral("zdalny log"), kLockWaitMs);
    if (!lock.held())
        return Result::failed(lock.error());
    const QString encoded = encode(id);
    return replace_lines(
        path_, [&](QByteArrayView line, int, StoreError *) { return same_id(line, encoded); },
        std::nullopt);
}
