#include "core/journal/journal_verify.h"
#include "core/store/fields.h"

#include "core/store/codepage.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString text(QByteArrayView bytes)
{
    return cp1250_decode(bytes.data(), bytes.size());
}

// One journalled change, in the order of replay.
struct Event
{
    QByteArray time;
    int file = 0; // index of the journal file
    int line = 0;
    char change = '+';
    QByteArray record_file;
    QByteArray key; // record file, document, registration, first time; tab-separated
    QByteArray hash;
};

QByteArray state_key(QByteArrayView file, QByteArrayView doc, QByteArrayView registry,
                     QByteArrayView time_in)
{
    QByteArray key;
    key.reserve(file.size() + doc.size() + registry.size() + time_in.size() + 3);
    key.append(file).append('\t').append(doc).append('\t').append(registry).append('\t').append(
        time_in);
    return key;
}

// "2026-12" for 202612.txt, 202612_p.txt and the journal 202612_waga1.txt;
// "plac" for the open weighings.
QString month_label(const QString &yyyymm)
{
    return yyyymm.left(4) + QLatin1Char('-') + yyyymm.mid(4, 2);
}

// "yyyy-mm-dd hh:nn:ss" of a record time field "yyyy-mm-dd, hh:nn:ss".
QByteArray comparable_time(QByteArrayView field)
{
    if (field.size() < 20)
        return {};
    return field.first(10).toByteArray() + ' ' + field.sliced(12, 8).toByteArray();
}

QString record_text(QByteArrayView key_fields)
{
    // document, registration, first time
    const QList<QByteArray> parts = key_fields.toByteArray().split('\t');
    QStringList out;
    for (qsizetype i = 1; i < parts.size(); ++i)
        out << text(parts[i]);
    return out.join(QStringLiteral(", "));
}

struct Replay
{
    QStringList journal_files; // by Event::file, as shown: "dziennik/202612_waga1.txt"
    QList<Event> events;
    QByteArray first_time; // of the first journal line, "yyyy-MM-dd hh:mm:ss"
    // Record file → key → hashes of its lines as journalled. One table per
    // file keeps each small enough to stay in the processor's cache.
    QHash<QByteArray, QHash<QByteArray, QList<QByteArray>>> state;

    // The last journal line of a key, for the rare report of a missing record.
    QString last_where(const QByteArray &key) const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->key == key)
                return where(*it);
        }
        return {};
    }

    // "dziennik/202612_waga1.txt wiersz 7"
    QString where(const Event &e) const
    {
        return QStringLiteral("%1 wiersz %2").arg(journal_files.value(e.file)).arg(e.line);
    }
};

Result read_journals(const QString &data_dir, Replay *replay,
                     QMap<QString, MonthCheck> *journal_months)
{
    const QDir folder(QDir(data_dir).filePath(weighing_journal::folder_name()));
    static const QRegularExpression name(QStringLiteral("^(\\d{6})_.+\\.txt$"));
    const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    int index = 0;
    for (const QString &file : files) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        MonthCheck &month = (*journal_months)[m.captured(1)];
        const QString shown = weighing_journal::folder_name() + QLatin1Char('/') + file;
        replay->journal_files.append(shown);
        QByteArray previous = weighing_journal::chain_start();
        bool resync = false;
        const Result read =
            scan_raw_lines(folder.filePath(file), [&](QByteArrayView bytes, int number) {
                ++month.journal_lines;
                const auto where = [&] {
                    return QStringLiteral("%1 wiersz %2").arg(shown).arg(number);
                };
                if (bytes.count('\t') != 10) {
                    month.breaks << where() + QStringLiteral(": wiersz nieczytelny");
                    resync = true;
                    return true;
                }
                const QByteArrayView chain = field_view(bytes, 11);
                const QByteArrayView head = bytes.first(bytes.lastIndexOf('\t') + 1);
                if (!resync && weighing_journal::chain_value(previous, head) != chain)
                    month.breaks << where() + QStringLiteral(": łańcuch przerwany");
                resync = false;
                previous = chain.toByteArray();
                const QByteArrayView change = field_view(bytes, 5);
                if (change.size() != 1 || !QByteArrayView("+=-").contains(change[0])) {
                    month.breaks << where() + QStringLiteral(": nieznana zmiana");
                    return true;
                }
                Event e;
                e.time = field_view(bytes, 1).toByteArray();
                e.file = index;
                e.line = number;
                e.change = change[0];
                e.record_file = field_view(bytes, 6).toByteArray();
                e.key = state_key(field_view(bytes, 6), field_view(bytes, 7), field_view(bytes, 8),
                                  field_view(bytes, 9));
                e.hash = field_view(bytes, 10).toByteArray();
                replay->events.append(std::move(e));
                return true;
            });
        if (read.failed())
            return read;
        ++index;
    }
    // Lines of one station keep their file order; stations' lines meet by time.
    std::stable_sort(replay->events.begin(), replay->events.end(),
                     [](const Event &a, const Event &b) { return a.time < b.time; });
    QHash<QByteArray, QList<QByteArray>> *table = nullptr;
    QByteArray table_file;
    for (const Event &e : std::as_const(replay->events)) {
        if (!table || e.record_file != table_file) {
            table = &replay->state[e.record_file];
            table_file = e.record_file;
        }
        QList<QByteArray> &hashes = (*table)[e.key];
        if (e.change == '+') {
            hashes.append(e.hash);
        } else if (e.change == '=') {
            if (hashes.isEmpty())
                hashes.append(e.hash);
            else
                hashes.first() = e.hash;
        } else if (!hashes.isEmpty()) {
            hashes.removeFirst();
        }
        if (replay->first_time.isEmpty() || e.time.left(19) < replay->first_time)
            replay->first_time = e.time.left(19);
    }
    return Result::done();
}

// The record files of the folder: yyyymm → names; "" for the open weighings.
QMap<QString, QStringList> record_files(const QString &data_dir)
{
    QMap<QString, QStringList> out;
    static const QRegularExpression month(QStringLiteral("^(\\d{6})(_p)?\\.txt$"));
    for (const QString &file : QDir(data_dir).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (const QRegularExpressionMatch m = month.match(file); m.hasMatch())
            out[m.captured(1)].append(file);
        else if (file == QLatin1String("plac.txt") || file == QLatin1String("plac_p.txt"))
            out[QString()].append(file);
    }
    return out;
}

// Compares one record file with the journalled state, taking what it finds
// out of the state.
Result compare_file(const QString &data_dir, const QString &file, Replay *replay, MonthCheck *month)
{
    const QByteArray name = cp1250_encode(file);
    QHash<QByteArray, QList<QByteArray>> &table = replay->state[name];
    return scan_raw_lines(QDir(data_dir).filePath(file), [&](QByteArrayView line, int number) {
        if (line.trimmed().isEmpty())
            return true;
        ++month->records;
        const QByteArray key =
            state_key(name, field_view(line, 2), field_view(line, 1), field_view(line, 8));
        const auto shown = [&] {
            return QStringLiteral("%1 wiersz %2: %3").arg(file).arg(number).arg(record_text(key));
        };
        auto found = table.find(key);
        if (found == table.end() || found->isEmpty()) {
            const QByteArray latest = std::max(comparable_time(field_view(line, 8)),
                                               comparable_time(field_view(line, 9)));
            if (replay->first_time.isEmpty() || latest < replay->first_time)
                ++month->before_journal;
            else
                month->unjournalled << shown();
            return true;
        }
        const QByteArray hash = weighing_journal::record_hash(line);
        if (const qsizetype at = found->indexOf(hash); at >= 0) {
            found->removeAt(at);
            ++month->matched;
        } else {
            found->removeFirst();
            month->changed << shown();
        }
        return true;
    });
}

bool in_range(const QString &yyyymm, const QString &from, const QString &to)
{
    return (from.isEmpty() || yyyymm >= from) && (to.isEmpty() || yyyymm <= to);
}

} // namespace

bool JournalCheck::holds() const
{
    return std::all_of(months.begin(), months.end(), [](const MonthCheck &m) { return m.holds(); });
}

Result check_journal(const QString &data_dir, const QString &from, const QString &to,
                     JournalCheck *check)
{
    Replay replay;
    QMap<QString, MonthCheck> months; // yyyymm → check; "" the open weighings
    if (Result read = read_journals(data_dir, &replay, &months); read.failed())
        return read;
    check->journal_lines = int(replay.events.size());
    const QMap<QString, QStringList> files = record_files(data_dir);
    const bool yard = to.isEmpty();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().isEmpty() ? !yard : !in_range(it.key(), from, to))
            continue;
        for (const QString &file : it.value()) {
            if (Result read = compare_file(data_dir, file, &replay, &months[it.key()]);
                read.failed())
                return read;
        }
    }
    // What the journal holds and no file does.
    static const QRegularExpression month_file(QStringLiteral("^(\\d{6})(_p)?\\.txt$"));
    for (auto table = replay.state.cbegin(); table != replay.state.cend(); ++table) {
        const QString file = text(table.key());
        QString yyyymm;
        if (const QRegularExpressionMatch m = month_file.match(file); m.hasMatch())
            yyyymm = m.captured(1);
        if (yyyymm.isEmpty() ? !yard : !in_range(yyyymm, from, to))
            continue;
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            for (qsizetype i = 0; i < it->size(); ++i)
                months[yyyymm].missing
                    << QStringLiteral("%1: %2 (%3)")
                           .arg(file, record_text(it.key()), replay.last_where(it.key()));
        }
    }
    check->months.clear();
    for (auto it = months.begin(); it != months.end(); ++it) {
        if (it.key().isEmpty() || !in_range(it.key(), from, to))
            continue;
        check->months.append(it.value());
        check->months.back().month = month_label(it.key());
    }
    if (yard && months.contains(QString())) {
        check->months.append(months.value(QString()));
        check->months.back().month = QStringLiteral("plac");
    }
    for (MonthCheck &m : check->months)
        m.missing.sort();
    return Result::done();
}

Result check_code(const QString &data_dir, const QString &code, CodeCheck *check)
{
    const QByteArray wanted = code.trimmed().toLower().toLatin1();
    *check = {};
    Replay replay;
    QMap<QString, MonthCheck> journal_months;
    if (Result read = read_journals(data_dir, &replay, &journal_months); read.failed())
        return read;
    const QMap<QString, QStringList> files = record_files(data_dir);
    for (const QStringList &names : files) {
        for (const QString &file : names) {
            const QByteArray name = cp1250_encode(file);
            const Result read =
                scan_raw_lines(QDir(data_dir).filePath(file), [&](QByteArrayView line, int) {
                    const QByteArray hash = weighing_journal::record_hash(line);
                    if (!hash.startsWith(wanted))
                        return true;
                    const QByteArray key = state_key(name, field_view(line, 2), field_view(line, 1),
                                                     field_view(line, 8));
                    check->file = file;
                    check->record = record_text(key);
                    check->outcome = replay.state.value(name).value(key).contains(hash)
                                         ? CodeCheck::Unchanged
                                         : CodeCheck::Unjournalled;
                    return check->outcome != CodeCheck::Unchanged;
                });
            if (read.failed())
                return read;
            if (check->outcome == CodeCheck::Unchanged)
                return Result::done();
        }
    }
    if (check->outcome == CodeCheck::Unjournalled)
        return Result::done();
    for (auto it = replay.events.crbegin(); it != replay.events.crend(); ++it) {
        if (it->change != '-' && it->hash.startsWith(wanted)) {
            check->outcome = CodeCheck::Changed;
            check->file = text(it->key).section(QLatin1Char('\t'), 0, 0);
            check->record = record_text(it->key);
            check->journal = replay.where(*it);
            break;
        }
    }
    return Result::done();
}
