#include "core/webhooks/webhook_outbox.h"

#include "core/operations/operations.h"
#include "core/store/checked_line.h"
#include "core/store/text_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kOutboxHeader = QStringLiteral("#webhooki\t1");
const QString kProgressHeader = QStringLiteral("#webhooki_wyslane\t1");
const QString kPrefix = QStringLiteral("webhooki_");

// The fields of a line whose check holds; empty for any other line.
QStringList checked_fields(const QString &line)
{
    QStringList fields;
    return checked_line_fields(line, &fields) ? fields : QStringList();
}

QString item_line(const WebhookItem &item)
{
    return with_line_check(printable_field(item.id.toUtf8()) + QLatin1Char('\t') +
                           printable_field(item.body));
}

QString mark_line(QChar kind, const QString &url, const QString &id)
{
    return with_line_check(QString(kind) + QLatin1Char('\t') + printable_field(url.toUtf8()) +
                           QLatin1Char('\t') + printable_field(id.toUtf8()));
}

void scan_items(const QStringList &lines, QList<WebhookItem> *items, int *unreadable,
                QStringList *bad_lines = nullptr)
{
    items->clear();
    QSet<QString> seen;
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = checked_fields(line);
        WebhookItem item;
        QByteArray id;
        if (f.size() != 2 || !field_bytes(f[0], &id) || !field_bytes(f[1], &item.body) ||
            id.isEmpty()) {
            ++*unreadable;
            if (bad_lines)
                bad_lines->append(line);
            continue;
        }
        item.id = QString::fromUtf8(id);
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        items->append(item);
    }
}

// Per address, the ids it took or refused; those it refused in `refused` too.
void scan_progress(const QStringList &lines, QHash<QString, QSet<QString>> *done,
                   QHash<QString, QSet<QString>> *refused = nullptr)
{
    done->clear();
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = checked_fields(line);
        QByteArray url, id;
        if (f.size() != 3 || (f[0] != QLatin1String("+") && f[0] != QLatin1String("-")) ||
            !field_bytes(f[1], &url) || !field_bytes(f[2], &id))
            continue; // a mark cut short: the body is sent again, never lost
        (*done)[QString::fromUtf8(url)].insert(QString::fromUtf8(id));
        if (refused && f[0] == QLatin1String("-"))
            (*refused)[QString::fromUtf8(url)].insert(QString::fromUtf8(id));
    }
}

QString now_text()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

QString webhook_host_stem(const QString &host)
{
    QString stem = host;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return stem.isEmpty() ? QStringLiteral("stanowisko") : stem;
}

WebhookOutbox::WebhookOutbox(const QString &data_dir, const QString &path, const QString &stem)
    : data_dir_(data_dir), path_(path),
      progress_path_(QFileInfo(path).absolutePath() + QLatin1Char('/') + kPrefix + stem +
                     QStringLiteral(".wyslane.txt")),
      set_aside_path_(QFileInfo(path).absolutePath() + QLatin1Char('/') + kPrefix + stem +
                      QStringLiteral(".odlozone.txt"))
{
}

WebhookOutbox::WebhookOutbox(const QString &data_dir, const QString &host)
    : WebhookOutbox(
          data_dir,
          QDir(data_dir).filePath(kPrefix + webhook_host_stem(host) + QStringLiteral(".txt")),
          webhook_host_stem(host))
{
}

WebhookOutbox WebhookOutbox::at(const QString &outbox_path)
{
    const QFileInfo info(outbox_path);
    const QString stem = info.completeBaseName().mid(kPrefix.size());
    return WebhookOutbox(info.absolutePath(), info.absoluteFilePath(), stem);
}

QStringList WebhookOutbox::outboxes_in(const QString &data_dir)
{
    QStringList out;
    const QDir dir(data_dir);
    for (const QString &name :
         dir.entryList({kPrefix + QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        // A stem never holds a dot: the dotted names are the sender's files.
        if (name.count(QLatin1Char('.')) == 1)
            out << dir.filePath(name);
    }
    return out;
}

Result WebhookOutbox::append(const WebhookItem &item) const
{
    return run_data_operation(
        data_dir_, QStringLiteral("webhooki"), DataChange::OneFile, [&] { return stage(item); },
        kLockWaitMs);
}

Result WebhookOutbox::stage(const WebhookItem &item) const
{
    const QFileInfo file(path_);
    if (!file.exists() || file.size() == 0)
        return append_lines(path_, {kOutboxHeader, item_line(item)});
    return append_line(path_, item_line(item));
}

Result WebhookOutbox::read(QList<WebhookItem> *items, int *unreadable) const
{
    int bad = 0;
    QStringList lines;
    // Under the lock, after a dead station's unfinished operation is undone:
    // a body is sent only once its weighing is committed.
    const Result r = run_data_operation(
        data_dir_, QStringLiteral("webhooki"), DataChange::OneFile,
        [&] { return read_lines_if_any(path_, &lines); }, kLockWaitMs);
    if (!r.ok())
        return r;
    scan_items(lines, items, &bad);
    if (unreadable)
        *unreadable = bad;
    return Result::done(int(items->size()));
}

Result WebhookOutbox::read_progress(QHash<QString, QSet<QString>> *done) const
{
    QStringList lines;
    const Result r = read_lines_if_any(progress_path_, &lines);
    if (!r.ok())
        return r;
    scan_progress(lines, done);
    return Result::done();
}

Result WebhookOutbox::mark_delivered(const QString &url, const QString &id) const
{
    // Only the sender writes this file, so no lock; and no wait for the disk
    // per body: a mark lost to a power cut sends the body again, which the
    // receiver knows by its id.
    const QFileInfo file(progress_path_);
    if (!file.exists() || file.size() == 0)
        return append_log_lines(progress_path_,
                                {kProgressHeader, mark_line(QLatin1Char('+'), url, id)});
    return append_log_lines(progress_path_, {mark_line(QLatin1Char('+'), url, id)});
}

Result WebhookOutbox::sync() const
{
    const Result r = sync_file(progress_path_);
    return r.status == Result::Missing ? Result::done() : r;
}

Result WebhookOutbox::set_aside(const QString &url, const WebhookItem &item,
                                const QString &answer) const
{
    QString why = answer.left(500);
    why.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    return run_data_operation(
        data_dir_, QStringLiteral("webhooki"), DataChange::OneFile,
        [&] {
            // Kept with the answer before it is marked: a crash between the
            // two sends it once more, never loses it.
            const Result kept = append_lines(
                set_aside_path_,
                {QStringLiteral("# %1 %2 %3").arg(now_text(), printable_field(url.toUtf8()), why),
                 item_line(item)});
            if (!kept.ok())
                return kept;
            const QFileInfo file(progress_path_);
            QStringList lines;
            if (!file.exists() || file.size() == 0)
                lines << kProgressHeader;
            lines << mark_line(QLatin1Char('-'), url, item.id);
            return append_lines(progress_path_, lines);
        },
        kLockWaitMs);
}

Result WebhookOutbox::compact(const QStringList &urls) const
{
    return run_data_operation(
        data_dir_, QStringLiteral("webhooki"), DataChange::OneFile,
        [&] {
            QStringList lines;
            if (const Result r = read_lines_if_any(path_, &lines); !r.ok())
                return r;
            QStringList marks;
            if (const Result r = read_lines_if_any(progress_path_, &marks); !r.ok())
                return r;
            QList<WebhookItem> items;
            int unreadable = 0;
            QStringList bad;
            scan_items(lines, &items, &unreadable, &bad);
            QHash<QString, QSet<QString>> done, refused;
            scan_progress(marks, &done, &refused);
            QStringList kept_items{kOutboxHeader};
            QSet<QString> kept_ids;
            for (const WebhookItem &item : std::as_const(items)) {
                bool everywhere = !urls.isEmpty();
                for (const QString &url : urls)
                    everywhere = everywhere && done.value(url).contains(item.id);
                if (!everywhere) {
                    kept_items << item_line(item);
                    kept_ids.insert(item.id);
                }
            }
            if (bad.isEmpty() && kept_items.size() - 1 == items.size())
                return Result::done(int(kept_ids.size()));
            // Under the lock no station is half-way through a line: one that
            // cannot be read was cut by a crash or changed by hand. It goes
            // where a person finds it before it leaves the outbox.
            if (!bad.isEmpty()) {
                QStringList aside;
                for (const QString &line : std::as_const(bad))
                    aside << QStringLiteral("# %1 wiersz ucięty lub uszkodzony").arg(now_text())
                          << line;
                if (const Result kept = append_lines(set_aside_path_, aside); !kept.ok())
                    return kept;
            }
            // The outbox first: a mark kept for a body no longer there is
            // harmless, a mark lost for a body still there only sends it again.
            if (const Result w = write_lines(path_, kept_items); !w.ok())
                return w;
            QStringList kept_marks{kProgressHeader};
            for (auto it = done.cbegin(); it != done.cend(); ++it)
                for (const QString &id : it.value())
                    if (kept_ids.contains(id))
                        kept_marks
                            << mark_line(refused.value(it.key()).contains(id) ? QLatin1Char('-')
                                                                              : QLatin1Char('+'),
                                         it.key(), id);
            const Result w = write_lines(progress_path_, kept_marks);
            return w.ok() ? Result::done(int(kept_ids.size())) : w;
        },
        kLockWaitMs);
}
