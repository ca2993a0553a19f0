/*
 * Keeps a station's queue of BDO receive confirmations on disk: a generic outbox (box_) plus two
 * side files named from its path, an outcomes log and a log of unknown-outcome marks. A
 * confirmation is appended as a row. When it ends, its outcome goes first to the outcomes log and
 * the weighing journal, and then the row is marked delivered or moved to the set-aside file.
 * Unknown outcomes are '?' and '=' lines per id, replayed to find the open ones. Free functions
 * scan every host's files in the folder.
 */
#include "core/bdo/bdo_outbox.h"

#include "core/operations/operations.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kStem = QStringLiteral("bdo_kpo");
constexpr int kValues = 6;      // card id, card number, net kg, time, document, kind
// Rows of five values are read as KPOK cards. The six-value rows written now carry the kind last.
constexpr int kKindMissing = 5; // rows of the builds that confirmed KPOK cards only
const QString kTime = QStringLiteral("yyyy-MM-ddThh:mm:ss");
constexpr int kLockWaitMs = 1000;

const QString kKpo = QStringLiteral("KPO");
const QString kKpok = QStringLiteral("KPOK");

OutboxRow row_of(const PendingConfirmation &c)
{
    // net_kg is written as a decimal, and the time in kTime, which from_row parses back with the
    // same format; anything finer than seconds is dropped.
    return {c.id,
            {c.card_id, c.card_number, QString::number(c.net_kg), c.weighed.toString(kTime),
             c.document, c.card_kind == BdoCard::Kpo ? kKpo : kKpok}};
}

bool from_row(const OutboxRow &row, PendingConfirmation *c)
{
    // A six-value row whose last value is neither KPO nor KPOK, or a row of any other length, is
    // dropped by waiting().
    if (row.values.size() == kKindMissing)
        c->card_kind = BdoCard::Kpok;
    else if (row.values.size() == kValues && (row.values[5] == kKpo || row.values[5] == kKpok))
        c->card_kind = row.values[5] == kKpo ? BdoCard::Kpo : BdoCard::Kpok;
    else
        return false;
    bool ok = false;
    c->id = row.id;
    c->card_id = row.values[0];
    c->card_number = row.values[1];
    c->net_kg = row.values[2].toLongLong(&ok);
    c->weighed = QDateTime::fromString(row.values[3], kTime);
    c->document = row.values[4];
    // A row is also rejected when net kg is not an integer (for example "12.5") or the card id is
    // empty. A time that fails to parse is kept as an invalid QDateTime.
    return ok && !c->card_id.isEmpty();
}

QString one_line(QString text)
{
    // A tab or line break would split a tab-separated line, so each run of them becomes one space:
    // "a\r\nb" becomes "a b".
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return text;
}

} // namespace

QString PendingConfirmation::remarks() const
{
    return QString::fromUtf8("Ważenie %1, %2")
        .arg(document, weighed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

BdoOutbox::BdoOutbox(const QString &data_dir, const QString &host)
    : data_dir_(data_dir), host_(host), box_(data_dir, host, kStem, kValues, false, kKindMissing)
{
    outcomes_path_ = box_.path();
    // The last four characters of the outbox path (its '.txt', as bdo_outbox_hosts expects) become
    // '_wyniki.txt' or '_niepewne.txt'.
    outcomes_path_.replace(outcomes_path_.size() - 4, 4, QStringLiteral("_wyniki.txt"));
    unknown_path_ = box_.path();
    unknown_path_.replace(unknown_path_.size() - 4, 4, QStringLiteral("_niepewne.txt"));
}

Result BdoOutbox::add(const PendingConfirmation &confirmation)
{
    return box_.append(row_of(confirmation));
}

Result BdoOutbox::waiting(QList<PendingConfirmation> *confirmations) const
{
    confirmations->clear();
    QList<OutboxRow> rows;
    const Result r = box_.read(&rows);
    if (r.status == Result::Missing)
        return Result::done();
    if (!r.ok())
        return r;
    for (const OutboxRow &row : std::as_const(rows)) {
        PendingConfirmation c;
        if (from_row(row, &c))
            confirmations->append(c);
    }
    // The count is of rows that parsed; malformed rows are left out without an error.
    return Result::done(int(confirmations->size()));
}

Result BdoOutbox::recover(QList<PendingConfirmation> *confirmations)
{
    QList<OutboxRow> rows;
    // The rows recovery returns are not used: the list is read again through waiting().
    const Result r = box_.recover(&rows);
    if (!r.ok())
        return r;
    return waiting(confirmations);
}

Result BdoOutbox::mark_sent(const PendingConfirmation &confirmation)
{
    const Result r = record_outcome(confirmation, true, {});
    // If recording the outcome fails, the row is not closed and stays in the outbox.
    return r.ok() ? close(confirmation, true, {}) : r;
}

Result BdoOutbox::set_aside(const PendingConfirmation &confirmation, const QString &words)
{
    const Result r = record_outcome(confirmation, false, words);
    return r.ok() ? close(confirmation, false, words) : r;
}

Result BdoOutbox::record_outcome(const PendingConfirmation &confirmation, bool sent,
                                 const QString &words)
{
    // The outcome first: a row left in the outbox after it is unknown
    // (its mark stands), so it is asked about, not sent blindly.
    return record(confirmation, sent ? QStringLiteral("wysłane") : QStringLiteral("odrzucone"),
                  words);
}

Result BdoOutbox::close(const PendingConfirmation &confirmation, bool sent, const QString &words)
{
    if (!sent)
        return box_.set_aside(row_of(confirmation), words);
    // sync runs only after the delivered mark succeeded.
    const Result marked = box_.mark_delivered({confirmation.id});
    return marked.ok() ? box_.sync() : marked;
}

namespace {

QString unknown_line(const PendingConfirmation &c, QChar mark)
{
    // The fields are time, mark, id, card number and document; unknown_marks reads the mark at
    // index 1 and the id at index 2.
    return QStringList{QDateTime::currentDateTime().toString(kTime), mark, one_line(c.id),
                       one_line(c.card_number), one_line(c.document)}
        .join(QLatin1Char('\t'));
}

} // namespace

Result BdoOutbox::mark_unknown(const PendingConfirmation &confirmation)
{
    return run_data_operation(
        data_dir_, QStringLiteral("bdo niepewne"), DataChange::OneFile,
        [&] { return append_line(unknown_path_, unknown_line(confirmation, QLatin1Char('?'))); },
        kLockWaitMs);
}

Result BdoOutbox::clear_unknown(const PendingConfirmation &confirmation)
{
    // Clearing never removes the '?' line. It appends '=' for the same id, and unknown_marks lets
    // the later line win.
    return run_data_operation(
        data_dir_, QStringLiteral("bdo niepewne"), DataChange::OneFile,
        [&] { return append_line(unknown_path_, unknown_line(confirmation, QLatin1Char('='))); },
        kLockWaitMs);
}

Result BdoOutbox::unknown(QHash<QString, QDateTime> *since) const
{
    since->clear();
    QHash<QString, QDateTime> marks;
    Result r = unknown_marks(&marks);
    if (!r.ok() || marks.isEmpty())
        return r;
    QList<PendingConfirmation> rows;
    r = waiting(&rows);
    if (!r.ok())
        return r;
    for (const PendingConfirmation &c : std::as_const(rows))
        if (const auto it = marks.constFind(one_line(c.id)); it != marks.constEnd())
            since->insert(c.id, *it);
    return Result::done(int(since->size()));
}

Result BdoOutbox::unknown_marks(QHash<QString, QDateTime> *since) const
{
    since->clear();
    QStringList lines;
    const Result r = read_lines(unknown_path_, &lines);
    if (r.status == Result::Missing)
        return Result::done();
    if (!r.ok())
        return r;
    for (const QString &line : std::as_const(lines)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A line cut short by a crash is one whose sending did not start.
        if (f.size() < 5)
            continue;
        // Lines are replayed in file order. For example, '?' for X, then '=' for X, then '?' for X
        // again leaves X open, from the third line's time.
        if (f[1] == QLatin1String("?"))
            since->insert(f[2], QDateTime::fromString(f[0], kTime));
        else if (f[1] == QLatin1String("="))
            since->remove(f[2]);
    }
    return Result::done(int(since->size()));
}

Result BdoOutbox::compact_unknown()
{
    // This check is outside the lock, so the lambda checks for Missing again.
    if (!QFileInfo::exists(unknown_path_))
        return Result::done();
    return run_data_operation(
        data_dir_, QStringLiteral("bdo niepewne"), DataChange::OneFile,
        [&] {
            QStringList lines;
            Result r = read_lines(unknown_path_, &lines);
            if (r.status == Result::Missing)
                return Result::done();
            if (!r.ok())
                return r;
            QList<PendingConfirmation> rows;
            r = waiting(&rows);
            if (!r.ok())
                return r;
            QSet<QString> open;
            for (const PendingConfirmation &c : std::as_const(rows))
                open.insert(one_line(c.id));
            QStringList kept;
            // Keeps every line, '?' or '=', whose id still waits in the outbox. If nothing is
            // dropped, the file is not rewritten; if nothing is kept, it is removed.
            for (const QString &line : std::as_const(lines))
                if (open.contains(line.section(QLatin1Char('\t'), 2, 2)))
                    kept << line;
            if (kept.size() == lines.size())
                return Result::done();
            return kept.isEmpty() ? remove_file(unknown_path_) : write_lines(unknown_path_, kept);
        },
        kLockWaitMs);
}

Result BdoOutbox::record(const PendingConfirmation &c, const QString &outcome, const QString &words)
{
    // The line's fields are time, document, card id, card number, outcome and words;
    // read_bdo_outcomes and counts() read these positions.
    const QString line = QStringList{QDateTime::currentDateTime().toString(kTime),
                                     one_line(c.document),
                                     one_line(c.card_id),
                                     one_line(c.card_number),
                                     outcome,
                                     one_line(words)}
                             .join(QLatin1Char('\t'));
    // The outcome also goes into the weighing journal, as a note on the
    // weighing: both are written or neither.
    QString operation = QStringLiteral("Karta BDO %1: %2").arg(one_line(c.card_number), outcome);
    if (!words.isEmpty())
        operation += QStringLiteral(" - ") + one_line(words);
    JournalScope journal(host_, {}, operation);
    return run_data_operation(
        data_dir_, QStringLiteral("bdo wyniki"), DataChange::Whole,
        [&] {
            const Result noted = weighing_journal::weighing_note(
                data_dir_, QStringLiteral("bdo:") + one_line(c.card_id), one_line(c.document));
            // The journal note comes first; if it fails, the outcome line is not appended.
            return noted.ok() ? append_line(outcomes_path_, line) : noted;
        },
        kLockWaitMs);
}

Result BdoOutbox::resend(int *moved)
{
    *moved = 0;
    return run_data_operation(
        data_dir_, QStringLiteral("bdo kpo"), DataChange::OneFile,
        [&] {
            QStringList lines;
            const Result r = read_lines(box_.set_aside_path(), &lines);
            if (r.status == Result::Missing)
                return Result::done();
            if (!r.ok())
                return r;
            QStringList rows;
            for (const QString &line : std::as_const(lines))
                if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                    rows << line;
            if (rows.isEmpty())
                return Result::done();
            // A row after the mark that set it aside waits again.
            if (!QFileInfo::exists(box_.path()) || QFileInfo(box_.path()).size() == 0)
                rows.prepend(QLatin1Char('#') + kStem + QStringLiteral("\t2"));
            // Rows are appended before the set-aside file is removed, so a failure between the two
            // leaves rows in both files rather than in neither.
            const Result added = append_lines(box_.path(), rows);
            if (!added.ok())
                return added;
            *moved = int(rows.size());
            return remove_file(box_.set_aside_path());
        },
        kLockWaitMs);
}

BdoCounts BdoOutbox::counts() const
{
    BdoCounts counts;
    QList<PendingConfirmation> rows;
    if (waiting(&rows).ok())
        counts.waiting = int(rows.size());
    QHash<QString, QDateTime> since;
    if (unknown(&since).ok())
        counts.unknown = int(since.size());
    counts.set_aside = box_.set_aside_count();
    QStringList lines;
    // An outcome written again (its first writing not seen through) counts once.
    QSet<QString> sent;
    // sent counts distinct (document, card id) pairs whose outcome is wysłane; section 1 to 2
    // takes both fields with the tab between them.
    if (read_lines(outcomes_path_, &lines).ok())
        for (const QString &line : std::as_const(lines))
            if (line.section(QLatin1Char('\t'), 4, 4) == QString::fromUtf8("wysłane"))
                sent.insert(line.section(QLatin1Char('\t'), 1, 2));
    counts.sent = int(sent.size());
    return counts;
}

QStringList bdo_outbox_hosts(const QString &data_dir)
{
    QStringList hosts;
    const QString stem = kStem + QLatin1Char('_');
    for (const QString &name :
         QDir(data_dir).entryList({stem + QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        // Side files match the same pattern and are skipped. For bdo_kpo_H.txt, the host is H, the
        // text between the stem's underscore and '.txt'.
        if (name.endsWith(QLatin1String("_odlozone.txt")) ||
            name.endsWith(QLatin1String("_wyniki.txt")) ||
            name.endsWith(QLatin1String("_niepewne.txt")))
            continue;
        hosts << name.mid(stem.size(), name.size() - stem.size() - 4);
    }
    return hosts;
}

Result read_bdo_outcomes(const QString &data_dir, QList<BdoOutcome> *outcomes)
{
    outcomes->clear();
    // `at` maps each document to its slot, so a later line for the same document replaces the
    // earlier one; files are read in name order.
    QHash<QString, qsizetype> at;
    const QStringList files =
        QDir(data_dir).entryList({QStringLiteral("bdo_kpo_*_wyniki.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QStringList lines;
        const Result r = read_lines(QDir(data_dir).filePath(name), &lines);
        if (!r.ok())
            return r;
        for (const QString &line : std::as_const(lines)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // Lines with fewer than six fields are skipped; the time in f[0] is not kept.
            if (f.size() < 6)
                continue;
            const BdoOutcome o{f[1], f[2], f[3], f[4] == QString::fromUtf8("wysłane"), f[5]};
            if (const qsizetype i = at.value(o.document, -1); i >= 0)
                (*outcomes)[i] = o;
            else {
                at.insert(o.document, outcomes->size());
                outcomes->append(o);
            }
        }
    }
    return Result::done(int(outcomes->size()));
}
