/*
 * Keeps each station's weighing rows in an append-only text file until the server confirms them.
 * Each row is one checked line holding its id and its values, percent-encoded and separated by
 * tabs. A delivered row is closed by a later "+" mark line. A refused row is closed by a "-" mark
 * line, after a copy goes to the set-aside file. Reading replays the lines in order and keeps the
 * rows no mark has closed. rewrite() (through recover and compact) replaces the file with the
 * header and those open rows, and moves unreadable lines to the set-aside file.
 */
#include "core/remotelog/remote_outbox.h"

#include "core/operations/operations.h"
#include "core/store/checked_line.h"
#include "core/store/text_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

QString encode(const QString &value)
{
    // Percent-encoding the UTF-8 leaves only printable ASCII with no tab, newline or '#', so a
    // value cannot break the line format; for example "a b" becomes "a%20b".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

bool decode(const QString &field, QString *text)
{
    const QByteArray raw = field.toLatin1();
    // An encoded field never holds a space, a control byte or a non-ASCII byte, so any such byte
    // means the line was changed.
    for (char c : raw)
        if (uchar(c) < 0x21 || uchar(c) > 0x7e)
            return false;
    const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
    *text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 do not survive the round trip, so such a field counts as
    // unreadable.
    return text->toUtf8() == bytes;
}

QString file_name_for(const QString &stem, const QString &host, const char *suffix)
{
    // A host name becomes part of a file name: only safe characters remain.
    QString safe = host;
    // For example, host "waga 1/a" gives "zdalny_log_waga 1_a.txt" with the space also replaced,
    // that is "zdalny_log_waga_1_a.txt".
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("stanowisko");
    return QStringLiteral("%1_%2%3.txt").arg(stem, safe, QLatin1String(suffix));
}

struct Line
{
    enum Kind
    {
        Skip, // the first line, a comment, an empty line
        Row,
        Mark, // delivered or set aside
        Bad,
    };
    Kind kind = Bad;
    OutboxRow row;
    QString id;
};

// `values`: the values of a row, at least `fewest`; `legacy`: rows of the
// earlier form, without a check, are read too.
Line parse(const QString &line, bool current_form, int values, int fewest, bool legacy)
{
    Line l;
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
        l.kind = Line::Skip;
        return l;
    }
    QStringList fields;
    const bool checked = checked_line_fields(line, &fields);
    if (!checked)
        fields = line.split(QLatin1Char('\t'));
    // A line without a valid check is read only from a file lacking the current header, only when
    // legacy rows are allowed, and only with exactly an id plus `values` fields.
    if (!checked && (current_form || !legacy || fields.size() != values + 1))
        return l; // cut short, or changed by hand
    // A mark has a check and exactly two fields: "+" for delivered, "-" for set aside.
    if (checked && fields.size() == 2 &&
        (fields[0] == QLatin1String("+") || fields[0] == QLatin1String("-"))) {
        if (decode(fields[1], &l.id) && !l.id.isEmpty())
            l.kind = Line::Mark;
        return l;
    }
    // The id plus from `fewest` to `values` values; anything else is bad.
    if (fields.size() > values + 1 || fields.size() < fewest + 1)
        return l;
    for (int i = 0; i < fields.size(); ++i) {
        QString text;
        if (!decode(fields[i], &text))
            return l;
        if (i == 0)
            l.row.id = text;
        else
            l.row.values << text;
    }
    if (!l.row.id.isEmpty())
        l.kind = Line::Row;
    return l;
}

// The rows that wait, in the order they first came, and the lines that
// cannot be read.
void scan(const QStringList &lines, const QString &header, int values, int fewest, bool legacy,
          QList<OutboxRow> *rows, QStringList *bad)
{
    // The current form is known only by the header as the exact first line.
    const bool current_form = !lines.isEmpty() && lines.first() == header;
    QList<OutboxRow> order;
    QList<bool> open;
    QHash<QString, qsizetype> where;
    for (const QString &text : lines) {
        const Line l = parse(text, current_form, values, fewest, legacy);
        switch (l.kind) {
        case Line::Skip:
            break;
        case Line::Bad:
            bad->append(text);
            break;
        case Line::Row: {
            const qsizetype at = where.value(l.row.id, -1);
            // After a mark, the same id written again opens a new row at its new place. For
            // example, the lines a, +a, a leave a open once.
            if (at >= 0 && open[at])
                break; // written twice: sent once
            where.insert(l.row.id, order.size());
            order.append(l.row);
            open.append(true);
            break;
        }
        case Line::Mark: {
            const qsizetype at = where.value(l.id, -1);
            // A mark whose row is not in the file closes nothing.
            if (at >= 0)
                open[at] = false;
            break;
        }
        }
    }
    rows->clear();
    for (qsizetype i = 0; i < order.size(); ++i)
        if (open[i])
            rows->append(order[i]);
}

} // namespace

QString outbox_line(const OutboxRow &row)
{
    QStringList fields{encode(row.id)};
    for (const QString &v : row.values)
        fields << encode(v);
    return with_line_check(fields.join(QLatin1Char('\t')));
}

RemoteOutbox::RemoteOutbox(const QString &data_dir, const QString &host)
    : RemoteOutbox(data_dir, host, QStringLiteral("zdalny_log"), 15, true)
{
}

RemoteOutbox::RemoteOutbox(const QString &data_dir, const QString &host, const QString &stem,
                           int values, bool legacy, int fewest_values)
    : data_dir_(data_dir), host_(host),
      path_(data_dir + QLatin1Char('/') + file_name_for(stem, host, "")),
      set_aside_path_(data_dir + QLatin1Char('/') + file_name_for(stem, host, "_odlozone")),
      header_(QLatin1Char('#') + stem + QStringLiteral("\t2")), operation_(stem), values_(values),
      fewest_values_(fewest_values > 0 ? fewest_values : values), legacy_(legacy)
{
    operation_.replace(QLatin1Char('_'), QLatin1Char(' '));
    // A data_dir ending in '/' would otherwise give a doubled slash.
    path_.replace(QStringLiteral("//"), QStringLiteral("/"));
    set_aside_path_.replace(QStringLiteral("//"), QStringLiteral("/"));
}

Result RemoteOutbox::append(const OutboxRow &row)
{
    return run_data_operation(
        data_dir_, operation_, DataChange::OneFile,
        [&] {
            const QFileInfo file(path_);
            // The header goes only into a new or empty file, in the same write as its first row.
            if (!file.exists() || file.size() == 0)
                return append_lines(path_, {header_, outbox_line(row)});
            return append_line(path_, outbox_line(row));
        },
        kLockWaitMs);
}

Result RemoteOutbox::read(QList<OutboxRow> *rows, int *unreadable) const
{
    rows->clear();
    if (unreadable)
        *unreadable = 0;
    QStringList lines;
    // Under the lock, after a dead station's unfinished operation is undone:
    // a row is sent only once its weighing is committed.
    const Result r = run_data_operation(
        data_dir_, operation_, DataChange::OneFile, [&] { return read_lines(path_, &lines); },
        kLockWaitMs);
    // On failure `rows` stays empty and `unreadable` stays 0.
    if (!r.ok())
        return r;
    QStringList bad;
    scan(lines, header_, values_, fewest_values_, legacy_, rows, &bad);
    if (unreadable)
        *unreadable = int(bad.size());
    return Result::done(int(rows->size()));
}

Result RemoteOutbox::recover(QList<OutboxRow> *rows, int *set_aside_now)
{
    return rewrite(rows, set_aside_now);
}

Result RemoteOutbox::compact()
{
    QList<OutboxRow> rows;
    return rewrite(&rows, nullptr);
}

Result RemoteOutbox::rewrite(QList<OutboxRow> *rows, int *set_aside_now)
{
    rows->clear();
    if (set_aside_now)
        *set_aside_now = 0;
    return run_data_operation(
        data_dir_, operation_, DataChange::OneFile,
        [&] {
            QStringList lines;
            const Result r = read_lines(path_, &lines);
            // With no file, nothing waits and nothing is created.
            if (r.status == Result::Missing)
                return Result::done();
            if (!r.ok())
                return r;
            QStringList bad;
            scan(lines, header_, values_, fewest_values_, legacy_, rows, &bad);
            if (!bad.isEmpty()) {
                // Kept for a person before they leave the outbox.
                QStringList aside;
                for (const QString &line : std::as_const(bad))
                    aside << QStringLiteral("# %1 wiersz ucięty lub uszkodzony")
                                 .arg(QDateTime::currentDateTime().toString(
                                     QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                          << line;
                // Bad lines are copied, each under a dated comment, before the rewrite drops them.
                // If that copy fails, the outbox is left untouched.
                const Result kept = append_set_aside(aside);
                if (!kept.ok())
                    return kept;
                if (set_aside_now)
                    *set_aside_now = int(bad.size());
            }
            QStringList fresh{header_};
            for (const OutboxRow &row : std::as_const(*rows))
                fresh << outbox_line(row);
            // When the file is already compact, it is not written again.
            if (fresh == lines)
                return Result::done(int(rows->size()));
            const Result written = write_lines(path_, fresh);
            return written.ok() ? Result::done(int(rows->size())) : written;
        },
        kLockWaitMs);
}

Result RemoteOutbox::mark_delivered(const QStringList &ids)
{
    QStringList marks;
    for (const QString &id : ids)
        marks << with_line_check(QStringLiteral("+\t") + encode(id));
    // Marks are appended outside run_data_operation and are not flushed here. sync() does that; a
    // mark that is lost leaves its row open for the next read.
    return append_log_lines(path_, marks);
}

Result RemoteOutbox::sync()
{
    const Result r = sync_file(path_);
    return r.status == Result::Missing ? Result::done() : r;
}

Result RemoteOutbox::set_aside(const OutboxRow &row, const QString &words)
{
    QString why = words;
    // The server's words may span lines or hold tabs, so they are flattened to keep the comment on
    // one line.
    why.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    const Result kept = append_set_aside(
        {QStringLiteral("# %1 %2").arg(
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), why),
         outbox_line(row)});
    if (!kept.ok())
        return kept;
    // The "-" mark follows only a successful copy. A failure in between leaves the row waiting,
    // not lost, although it may then be copied twice.
    return append_line(path_, with_line_check(QStringLiteral("-\t") + encode(row.id)));
}

Result RemoteOutbox::append_set_aside(const QStringList &lines)
{
    return append_lines(set_aside_path_, lines);
}

int RemoteOutbox::set_aside_count() const
{
    QStringList lines;
    // A missing or unreadable file counts as no rows.
    if (!read_lines(set_aside_path_, &lines).ok())
        return 0;
    int n = 0;
    // Every line that is not a comment counts: each refused row and each bad line a rewrite moved
    // here.
    for (const QString &line : std::as_const(lines))
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            ++n;
    return n;
}
