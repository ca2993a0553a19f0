#include "core/mail/mail_outbox.h"

#include "core/operations/operations.h"
#include "core/store/checked_line.h"
#include "core/store/codepage.h"
#include "core/store/file_io.h"
#include "core/store/file_signature.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <memory>

namespace {

const QString kOutboxHeader = QStringLiteral("#poczta\t1");
const QString kStateHeader = QStringLiteral("#poczta_stan\t1");
const QString kPrefix = QStringLiteral("poczta_");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString with_check(const QStringList &fields)
{
    QStringList encoded;
    for (const QString &f : fields)
        encoded << printable_field(f.toUtf8());
    return with_line_check(encoded.join(QLatin1Char('\t')));
}

// The decoded fields of a line whose check holds; empty for any other line.
QStringList checked_fields(const QString &line)
{
    QStringList fields;
    if (!checked_line_fields(line, &fields))
        return {};
    for (QString &f : fields) {
        QByteArray bytes;
        if (!field_bytes(f, &bytes))
            return {};
        f = QString::fromUtf8(bytes);
    }
    return fields;
}

QChar state_mark(MailState state)
{
    switch (state) {
    case MailState::Sending:
        return QLatin1Char('>');
    case MailState::Sent:
        return QLatin1Char('+');
    case MailState::Refused:
        return QLatin1Char('-');
    case MailState::Unknown:
        return QLatin1Char('?');
    case MailState::Waiting:
        break;
    }
    return QLatin1Char('~');
}

bool state_of(const QString &mark, MailState *state)
{
    static const QHash<QString, MailState> marks = {{QStringLiteral(">"), MailState::Sending},
                                                    {QStringLiteral("+"), MailState::Sent},
                                                    {QStringLiteral("-"), MailState::Refused},
                                                    {QStringLiteral("?"), MailState::Unknown},
                                                    {QStringLiteral("~"), MailState::Waiting}};
    const auto it = marks.constFind(mark);
    if (it == marks.constEnd())
        return false;
    *state = *it;
    return true;
}

QString item_line(const MailItem &item)
{
    return with_check({item.id, item.correction ? QStringLiteral("K") : QStringLiteral("N"),
                       item.document, item.weighing, item.client_code,
                       item.addresses.join(QLatin1Char(';')), item.record});
}

} // namespace

QString mail_host_stem(const QString &host)
{
    QString stem = host;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return stem.isEmpty() ? QStringLiteral("stanowisko") : stem;
}

QString mail_weighing_key(const QString &document, const QDateTime &time_in)
{
    return document + QLatin1Char(' ') + time_in.toString(kTimeFormat);
}

MailOutbox::MailOutbox(const QString &data_dir, const QString &path, const QString &stem)
    : data_dir_(data_dir), path_(path),
      state_path_(QFileInfo(path).absolutePath() + QLatin1Char('/') + kPrefix + stem +
                  QStringLiteral(".stan.txt")),
      stem_(stem)
{
}

MailOutbox::MailOutbox(const QString &data_dir, const QString &host)
    : MailOutbox(data_dir,
                 QDir(data_dir).filePath(kPrefix + mail_host_stem(host) + QStringLiteral(".txt")),
                 mail_host_stem(host))
{
}

MailOutbox MailOutbox::at(const QString &outbox_path)
{
    const QFileInfo info(outbox_path);
    return MailOutbox(info.absolutePath(), info.absoluteFilePath(),
                      info.completeBaseName().mid(kPrefix.size()));
}

QStringList MailOutbox::outboxes_in(const QString &data_dir)
{
    QStringList out;
    const QDir dir(data_dir);
    for (const QString &name :
         dir.entryList({kPrefix + QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        // A stem never holds a dot: the dotted names are the sender's files.
        if (name.count(QLatin1Char('.')) == 1)
            out << dir.filePath(name);
    return out;
}

Result MailOutbox::stage(const MailItem &item) const
{
    const QFileInfo file(path_);
    if (!file.exists() || file.size() == 0)
        return append_lines(path_, {kOutboxHeader, item_line(item)});
    return append_line(path_, item_line(item));
}

Result MailOutbox::append(const MailItem &item) const
{
    return run_data_operation(
        data_dir_, QStringLiteral("poczta"), DataChange::OneFile, [&] { return stage(item); },
        kLockWaitMs);
}

Result MailOutbox::read(QList<MailItem> *items, int *unreadable) const
{
    qint64 from = 0;
    return read_since(&from, items, unreadable);
}

Result MailOutbox::read_since(qint64 *offset, QList<MailItem> *items, int *unreadable) const
{
    items->clear();
    QByteArray bytes;
    // Under the lock, after a dead station's unfinished operation is undone:
    // a mail goes only once its weighing is committed.
    const Result r = run_data_operation(
        data_dir_, QStringLiteral("poczta"), DataChange::OneFile,
        [&] {
            if (file_io::read_part(path_, *offset, -1, &bytes) || errno == ENOENT)
                return Result::done();
            return Result::failed(StoreError::of_file(path_, file_io::error_text(errno)));
        },
        kLockWaitMs);
    if (!r.ok())
        return r;
    // Whole lines only: a line a crash cut short gets its line end from the
    // next append (see append_lines) and is read then, as unreadable.
    const qsizetype whole = bytes.lastIndexOf('\n') + 1;
    *offset += whole;
    int bad = 0;
    QSet<QString> seen;
    for (const QByteArray &raw : split_raw_lines(bytes.left(whole))) {
        const QString line = cp1250_decode(raw.constData(), raw.size());
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = checked_fields(line);
        if (f.size() != 7 || f[0].isEmpty()) {
            ++bad;
            continue;
        }
        if (seen.contains(f[0]))
            continue;
        seen.insert(f[0]);
        MailItem item;
        item.id = f[0];
        item.correction = f[1] == QLatin1String("K");
        item.document = f[2];
        item.weighing = f[3];
        item.client_code = f[4];
        item.addresses = f[5].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        item.record = f[6];
        items->append(item);
    }
    if (unreadable)
        *unreadable = bad;
    return Result::done(int(items->size()));
}

Result MailOutbox::read_states(QHash<QString, MailOutcome> *states) const
{
    states->clear();
    QStringList lines;
    if (const Result r = read_lines_if_any(state_path_, &lines); !r.ok())
        return r;
    for (const QString &line : std::as_const(lines)) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = checked_fields(line);
        MailOutcome outcome;
        if (f.size() != 4 || !state_of(f[0], &outcome.state))
            continue; // a mark cut short: the one before it stands
        outcome.at = QDateTime::fromString(f[2], kTimeFormat);
        outcome.words = f[3];
        (*states)[f[1]] = outcome;
    }
    return Result::done(int(states->size()));
}

Result MailOutbox::mark(const QString &id, MailState state, const QDateTime &at,
                        const QString &words) const
{
    QString why = words.left(500);
    why.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    QStringList lines;
    const QFileInfo file(state_path_);
    if (!file.exists() || file.size() == 0)
        lines << kStateHeader;
    lines << with_check({QString(state_mark(state)), id, at.toString(kTimeFormat), why.trimmed()});
    // Synced: a ">" lost to a power cut would send the mail again unasked.
    return append_lines(state_path_, lines);
}

namespace {

// An outbox and its marks as read last, kept while neither file changes:
// the report window and `waga serve` ask for every weighing's mail often,
// and the outboxes only grow.
struct ReadOutbox
{
    FileSignature outbox, marks;
    QList<MailItem> items;
    QHash<QString, MailOutcome> states;
};
QMutex g_read_mutex;
QHash<QString, std::shared_ptr<const ReadOutbox>> g_read;

Result read_outbox(const QString &path, std::shared_ptr<const ReadOutbox> *out)
{
    const MailOutbox outbox = MailOutbox::at(path);
    const FileSignature outbox_now = file_signature(path);
    const FileSignature marks_now = file_signature(outbox.state_path());
    {
        QMutexLocker lock(&g_read_mutex);
        const auto kept = g_read.constFind(path);
        if (kept != g_read.cend() && (*kept)->outbox == outbox_now && (*kept)->marks == marks_now) {
            *out = *kept;
            return Result::done();
        }
    }
    auto made = std::make_shared<ReadOutbox>();
    // Taken before the reading: a file changed meanwhile is read again next time.
    made->outbox = outbox_now;
    made->marks = marks_now;
    if (const Result r = outbox.read(&made->items); !r.ok())
        return r;
    if (const Result r = outbox.read_states(&made->states); !r.ok())
        return r;
    QMutexLocker lock(&g_read_mutex);
    g_read.insert(path, made);
    *out = made;
    return Result::done();
}

} // namespace

Result read_mail_status(const QString &data_dir, QHash<QString, MailStatus> *by_weighing)
{
    by_weighing->clear();
    for (const QString &path : MailOutbox::outboxes_in(data_dir)) {
        std::shared_ptr<const ReadOutbox> read;
        if (const Result r = read_outbox(path, &read); !r.ok())
            return r;
        for (const MailItem &item : std::as_const(read->items))
            (*by_weighing)[item.weighing] = {item, read->states.value(item.id), path};
    }
    return Result::done(int(by_weighing->size()));
}

QString mail_state_text(const MailOutcome &outcome)
{
    const QString at = outcome.at.toString(kTimeFormat);
    switch (outcome.state) {
    case MailState::Sent:
        return QString::fromUtf8("wysłany %1").arg(at);
    case MailState::Refused:
        return QString::fromUtf8("odrzucony: %1").arg(outcome.words);
    case MailState::Unknown:
        return QString::fromUtf8("nie wiadomo, czy doszedł: %1").arg(outcome.words);
    case MailState::Sending:
        return QString::fromUtf8("w trakcie wysyłania");
    case MailState::Waiting:
        break;
    }
    return outcome.words.isEmpty() ? QString::fromUtf8("czeka")
                                   : QString::fromUtf8("czeka: %1").arg(outcome.words);
}
