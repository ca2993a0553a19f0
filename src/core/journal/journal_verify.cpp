#include "core/journal/journal_verify.h"
#include "core/store/fields.h"

#include "core/store/codepage.h"
#include "core/store/on_every_core.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using weighing_journal::HashDigits;

QString text(QByteArrayView bytes)
{
    return cp1250_decode(bytes.data(), bytes.size());
}

// A weighing record's key within its record file: document number,
// registration and first-weighing time, as views into the bytes read.
struct Key
{
    QByteArrayView doc;
    QByteArrayView registry;
    QByteArrayView time_in;
    friend bool operator==(const Key &a, const Key &b)
    {
        return a.doc == b.doc && a.registry == b.registry && a.time_in == b.time_in;
    }
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.doc, key.registry, key.time_in);
}

Key record_key(QByteArrayView line)
{
    return {field_view(line, 2), field_view(line, 1), field_view(line, 8)};
}

// "document, registration, first time" for a report.
QString record_text(const Key &key)
{
    return QStringList{text(key.doc), text(key.registry), text(key.time_in)}.join(
        QStringLiteral(", "));
}

// Where a record was put: the station whose line added it and that line's
// place in the station's chain; station -1 for a record the journal never
// placed (one sealed at the start, then edited).
struct Placed
{
    QByteArrayView hash;
    int station = -1;
    int seq = 0;
};

// A change that found nothing to act on: another station's line that added
// the record comes later in UTC time (its clock ahead of this one's).
struct Pending
{
    char change;
    QByteArrayView hash;
    int station;
};

// A key's journalled lines: nearly always one, so they are kept without an
// allocation of their own.
struct KeyState
{
    QVarLengthArray<Placed, 1> lines;
};
// One record file's journalled state.
using Table = QHash<Key, KeyState>;
// One record file's changes waiting for their line that adds: rare, so
// kept apart from the state of every key.
using Pendings = QHash<Key, QVarLengthArray<Pending, 1>>;

// One journalled change. Its views point into the journal file's bytes,
// which the replay keeps.
struct Event
{
    qint64 utc = 0; // milliseconds since the epoch
    QByteArrayView record_file;
    Key key;
    QByteArrayView hash;
    int file = 0; // index of the journal file
    int line = 0;
    int station = 0;
    int seq = 0; // place in the station's chain, over all its files
    char change = '+';
};

// One journal file, read and its chain checked on its own; its first line
// is checked against the end of the station's previous file afterwards.
struct JournalFile
{
    QString yyyymm;
    QString station; // the station part of its name
    QString name;    // "202612_waga1.txt"
    QString shown;   // "dziennik/202612_waga1.txt"
    QByteArray bytes;
    std::vector<Event> events;
    std::vector<QByteArrayView> chains; // of each line, for saved heads
    int lines = 0;
    int notes = 0;              // of them, notes on weighings
    QByteArrayView first_head;  // what the first line's chain value covers
    QByteArrayView first_chain; // empty when the first line is unreadable
    bool first_is_start = false;
    bool first_without_offset = false;
    QStringList breaks;
    Result read;
};

// "2026-12" for 202612.txt, 202612_p.txt and the journal 202612_waga1.txt;
// "plac" for the open weighings.
QString month_label(const QString &yyyymm)
{
    return yyyymm.left(4) + QLatin1Char('-') + yyyymm.mid(4, 2);
}

// "yyyy-mm-dd hh:nn:ss" of a record time field "yyyy-mm-dd, hh:nn:ss", in
// `buffer`; empty for a field too short to be a time.
QByteArrayView comparable_time(QByteArrayView field, std::array<char, 19> *buffer)
{
    if (field.size() < 20)
        return {};
    std::memcpy(buffer->data(), field.data(), 10);
    (*buffer)[10] = ' ';
    std::memcpy(buffer->data() + 11, field.data() + 12, 8);
    return {buffer->data(), 19};
}

int digits(QByteArrayView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = at + i < text.size() ? text[at + i] : '0';
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
qint64 days_from_civil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}

// UTC milliseconds of a journal time "yyyy-MM-dd hh:mm:ss.zzz+hh:mm"; a
// time without its offset (journals written before it was added) is read
// as the local time of this machine.
qint64 utc_msecs(QByteArrayView time)
{
    const int y = digits(time, 0, 4), mo = digits(time, 5, 2), d = digits(time, 8, 2);
    const int h = digits(time, 11, 2), mi = digits(time, 14, 2), s = digits(time, 17, 2);
    const int ms = digits(time, 20, 3);
    const qint64 wall =
        ((days_from_civil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + qint64(s) * 1000 + ms;
    if (time.size() >= 29 && (time[23] == '+' || time[23] == '-')) {
        const qint64 offset = (digits(time, 24, 2) * 60 + digits(time, 27, 2)) * 60000;
        return time[23] == '+' ? wall - offset : wall + offset;
    }
    // Local times repeat an hour at most once a year: the zone is asked once
    // per hour of wall time.
    thread_local qint64 hour = -1;
    thread_local qint64 offset = 0;
    if (wall / 3600000 != hour) {
        hour = wall / 3600000;
        const QDateTime local(QDate(y, mo, d), QTime(h, 0), Qt::LocalTime);
        offset = qint64(local.offsetFromUtc()) * 1000;
    }
    return wall - offset;
}

// A journal line's eleven fields in one pass; false when it has more or fewer.
bool split_line(QByteArrayView bytes, std::array<QByteArrayView, 11> *fields)
{
    qsizetype start = 0;
    for (int n = 0; n < 11; ++n) {
        const qsizetype tab = bytes.indexOf('\t', start);
        if ((tab < 0) != (n == 10))
            return false;
        const qsizetype end = tab < 0 ? bytes.size() : tab;
        (*fields)[size_t(n)] = bytes.sliced(start, end - start);
        start = end + 1;
    }
    return true;
}

QString where(const JournalFile &file, int line)
{
    return QStringLiteral("%1 wiersz %2").arg(file.shown).arg(line);
}

void read_journal(const QString &path, int index, JournalFile *file)
{
    file->read = read_file_bytes(path, &file->bytes);
    if (!file->read.ok())
        return;
    QByteArrayView previous; // the chain field of the line before, in `file->bytes`
    bool resync = false;
    for (const QByteArrayView bytes : line_views(file->bytes)) {
        const int number = ++file->lines;
        std::array<QByteArrayView, 11> f;
        if (!split_line(bytes, &f)) {
            file->breaks << where(*file, number) + QStringLiteral(": wiersz nieczytelny");
            file->chains.push_back({});
            resync = true;
            continue;
        }
        const QByteArrayView chain = f[10];
        const QByteArrayView head = bytes.first(chain.data() - bytes.data());
        file->chains.push_back(chain);
        if (number == 1) {
            file->first_head = head;
            file->first_chain = chain;
            file->first_is_start = f[4] == "*";
            file->first_without_offset = !weighing_journal::has_offset(text(f[0]));
        } else if (!resync && weighing_journal::chain_digits(previous, head).view() != chain) {
            file->breaks << where(*file, number) + QStringLiteral(": łańcuch przerwany");
        }
        resync = false;
        previous = chain;
        const QByteArrayView change = f[4];
        if (change.size() != 1 || !QByteArrayView("+=-*!").contains(change[0])) {
            file->breaks << where(*file, number) + QStringLiteral(": nieznana zmiana");
            continue;
        }
        // A note changes no record: its place in the chain is all there is
        // to check.
        if (change[0] == weighing_journal::kNote) {
            ++file->notes;
            continue;
        }
        file->events.push_back(
            {utc_msecs(f[0]), f[5], Key{f[6], f[7], f[8]}, f[9], index, number, 0, 0, change[0]});
    }
}

struct Replay
{
    std::vector<JournalFile> files;
    std::vector<Event> events;          // of every file, in replay order
    QByteArrayView first_time;          // of the first journal line, "yyyy-MM-dd hh:mm:ss"
    QHash<QByteArrayView, Table> state; // record file → its journalled state
    QSet<QByteArray> sealed;            // "file\thash" of every record a start sealed
    bool any_seal = false;

    // The last journal line of a key, for the rare report of a missing record.
    QString last_where(QByteArrayView record_file, const Key &key) const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            if (it->record_file == record_file && it->key == key)
                return where(*it);
        }
        return {};
    }

    // "dziennik/202612_waga1.txt wiersz 7"
    QString where(const Event &e) const { return ::where(files[size_t(e.file)], e.line); }
};

// A station's files in month order: the first must open the chain (with
// the start line, or a line of a journal older than the start line), each
// next one go on from the previous one's end. A file taken out of the
// middle, or the first ones, breaks this.
void check_file_joins(const std::vector<int> &order, std::vector<JournalFile> &files)
{
    const QByteArray start = weighing_journal::chain_start();
    const JournalFile *before = nullptr;
    for (const int i : order) {
        JournalFile &f = files[size_t(i)];
        if (f.first_chain.isEmpty())
            continue;
        QByteArrayView end; // of the station's last file with a readable line
        if (before && !before->chains.empty())
            end = before->chains.back();
        const auto from = [&](QByteArrayView previous) {
            return weighing_journal::chain_digits(previous, f.first_head).view() == f.first_chain;
        };
        // Journals older than the start line opened each file from the start value.
        const bool fresh = from(start) && (f.first_is_start || f.first_without_offset);
        if (!before) {
            if (!fresh)
                f.breaks << where(f, 1) +
                                QStringLiteral(": brak początku dziennika stacji (usunięty "
                                               "wcześniejszy plik dziennika?)");
        } else if (!(from(end) || (fresh && before->first_without_offset))) {
            f.breaks << where(f, 1) + QStringLiteral(": łańcuch nie wynika z końca %1 (usunięty "
                                                     "plik dziennika lub jego wiersze?)")
                                          .arg(before->shown);
        }
        before = &f;
    }
}

// The seal a start line names: read, its SHA-256 checked, its records kept.
void read_seal(const QDir &folder, const Event &e, Replay *replay, QStringList *breaks)
{
    const QString name = text(e.record_file);
    QByteArray bytes;
    const Result read = read_file_bytes(folder.filePath(name), &bytes);
    const QString at = replay->where(e);
    // A start that found no records wrote no seal.
    const bool nothing_sealed = e.key.doc == "0" && read.status == Result::Missing &&
                                weighing_journal::record_hash_digits({}).view() == e.hash;
    if (!read.ok() && !nothing_sealed) {
        *breaks << at + QStringLiteral(": brak pliku pieczęci %1").arg(name);
        return;
    }
    if (weighing_journal::record_hash_digits(bytes).view() != e.hash) {
        *breaks << at + QStringLiteral(": plik pieczęci %1 zmieniony").arg(name);
        return;
    }
    replay->any_seal = true;
    for (const QByteArrayView line : line_views(bytes))
        replay->sealed.insert(line.toByteArray());
}

void apply(KeyState &s, Pendings &pendings, const Event &e, int place_station, int place_seq)
{
    if (e.change == '+') {
        s.lines.append({e.hash, place_station, place_seq});
        if (pendings.isEmpty())
            return;
        // Changes another station journalled before this line, by a clock
        // behind this one's.
        const auto waiting = pendings.find(e.key);
        if (waiting == pendings.end())
            return;
        for (qsizetype i = 0; i < waiting->size() && !s.lines.isEmpty();) {
            const Pending p = (*waiting)[i];
            if (p.station == e.station) {
                ++i;
                continue;
            }
            waiting->remove(i);
            if (p.change == '-')
                s.lines.remove(0);
            else
                s.lines.first().hash = p.hash;
        }
        if (waiting->isEmpty())
            pendings.erase(waiting);
    } else if (s.lines.isEmpty()) {
        pendings[e.key].append({e.change, e.hash, e.station});
    } else if (e.change == '=') {
        s.lines.first().hash = e.hash;
    } else {
        s.lines.remove(0);
    }
}

Result read_journals(const QString &data_dir, Replay *replay, QStringList *seal_breaks)
{
    const QDir folder(QDir(data_dir).filePath(weighing_journal::folder_name()));
    static const QRegularExpression name(QStringLiteral("^(\\d{6})_(.+)\\.txt$"));
    for (const QString &file :
         folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        JournalFile &f = replay->files.emplace_back();
        f.yyyymm = m.captured(1);
        f.station = m.captured(2);
        f.name = file;
        f.shown = weighing_journal::folder_name() + QLatin1Char('/') + file;
    }
    // Each file has its own chain, so the files are read side by side.
    std::vector<JournalFile> &files = replay->files;
    on_every_core(int(files.size()), 8, [&](int i) {
        JournalFile &f = files[size_t(i)];
        read_journal(folder.filePath(f.name), i, &f);
        return !f.read.failed();
    });
    size_t count = 0;
    for (const JournalFile &f : files) {
        if (f.read.failed())
            return f.read;
        count += f.events.size();
    }

    // Each station's files in month order, its lines numbered along its chain.
    QMap<QString, std::vector<int>> stations;
    for (size_t i = 0; i < files.size(); ++i)
        stations[files[i].station].push_back(int(i));
    std::vector<std::vector<Event>> chains;
    for (const std::vector<int> &order : std::as_const(stations)) {
        check_file_joins(order, files);
        std::vector<Event> &chain = chains.emplace_back();
        size_t lines = 0;
        for (const int i : order)
            lines += files[size_t(i)].events.size();
        chain.reserve(lines);
        for (const int i : order) {
            for (Event &e : files[size_t(i)].events) {
                e.station = int(chains.size() - 1);
                e.seq = int(chain.size());
                chain.push_back(e);
            }
            files[size_t(i)].events = {};
        }
    }
    // Stations' lines meet by UTC time, each station's in its chain order.
    std::vector<Event> &events = replay->events;
    std::vector<size_t> next(chains.size(), 0);
    if (chains.size() == 1)
        events = std::move(chains.front());
    else
        events.reserve(count);
    while (chains.size() > 1) {
        int pick = -1;
        for (size_t c = 0; c < chains.size(); ++c) {
            if (next[c] < chains[c].size() &&
                (pick < 0 || chains[c][next[c]].utc < chains[size_t(pick)][next[size_t(pick)]].utc))
                pick = int(c);
        }
        if (pick < 0)
            break;
        events.push_back(chains[size_t(pick)][next[size_t(pick)]++]);
    }

    Table *table = nullptr;
    Pendings *waiting = nullptr;
    QHash<QByteArrayView, Pendings> pending; // record file → its waiting changes
    QByteArrayView table_file;
    // A line removed and the next line of the same station adding to the
    // same file may be one record replaced in place under a new key, or a
    // removal and an append: its place is not known, so not checked.
    struct Removed
    {
        QByteArrayView file;
        int seq = -2;
    };
    std::vector<Removed> removed(chains.size());
    for (const Event &e : events) {
        if (e.change == '*') {
            read_seal(folder, e, replay, seal_breaks);
            continue;
        }
        if (!table || e.record_file != table_file) {
            table = &replay->state[e.record_file];
            waiting = &pending[e.record_file];
            table_file = e.record_file;
        }
        KeyState &s = (*table)[e.key];
        Removed &r = removed[size_t(e.station)];
        int place_station = e.station, place_seq = e.seq;
        if (e.change == '+' && r.seq == e.seq - 1 && r.file == e.record_file) {
            place_station = -1;
            place_seq = 0;
        }
        if (e.change == '-')
            r = {e.record_file, e.seq};
        apply(s, *waiting, e, place_station, place_seq);
    }
    // Changes of records the journal never added: sealed ones edited stand
    // as edited, sealed ones removed are gone.
    for (auto file = pending.cbegin(); file != pending.cend(); ++file) {
        for (auto key = file->cbegin(); key != file->cend(); ++key) {
            for (const Pending &p : *key) {
                if (p.change != '=')
                    continue;
                KeyState &s = replay->state[file.key()][key.key()];
                if (s.lines.isEmpty())
                    s.lines.append({p.hash, -1, 0});
                else
                    s.lines.first().hash = p.hash;
            }
        }
    }
    // The legacy rule needs the first line's time as written.
    for (const JournalFile &f : files) {
        if (f.first_chain.isEmpty())
            continue;
        const QByteArrayView time =
            f.first_head.first(std::min<qsizetype>(f.first_head.size(), 19));
        if (replay->first_time.isEmpty() || time < replay->first_time)
            replay->first_time = time;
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

// One record file compared with its journalled state.
struct FileCheck
{
    QString yyyymm; // "" for the open weighings
    QString name;
    QByteArray encoded_name;
    Table *table = nullptr;
    MonthCheck found; // its counts and lists, joined into its month later
    Result read;
};

// Takes what the file holds out of its table; what stays there is missing.
void compare_file(const QString &data_dir, const Replay &replay, FileCheck *file)
{
    QByteArray bytes;
    file->read = read_file_bytes(QDir(data_dir).filePath(file->name), &bytes);
    if (!file->read.ok())
        return;
    Table &table = *file->table;
    MonthCheck &month = file->found;
    // The last chain place met in this file, per station: a station's
    // records stand in the order its lines added them.
    QVarLengthArray<int, 8> last_seq;
    int number = 0;
    QByteArray sealed_key = file->encoded_name + '\t';
    const qsizetype name_size = sealed_key.size();
    for (const QByteArrayView line : line_views(bytes)) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        ++month.records;
        const Key key = record_key(line);
        const auto shown = [&] {
            return QStringLiteral("%1 wiersz %2: %3")
                .arg(file->name)
                .arg(number)
                .arg(record_text(key));
        };
        const HashDigits hash = weighing_journal::record_hash_digits(line);
        auto found = table.find(key);
        if (found == table.end() || found->lines.isEmpty()) {
            if (replay.any_seal) {
                // Accepted only when a station's start sealed it as it stands.
                sealed_key.truncate(name_size);
                sealed_key.append(hash.view());
                if (replay.sealed.contains(sealed_key))
                    ++month.before_journal;
                else
                    month.unjournalled << shown() + QStringLiteral(" (ani w dzienniku, ani w "
                                                                   "pieczęci jego początku)");
                continue;
            }
            // Journals older than the seal: its latest time before the
            // journal began, written before it existed.
            std::array<char, 19> in, out;
            const QByteArrayView latest = std::max(comparable_time(field_view(line, 8), &in),
                                                   comparable_time(field_view(line, 9), &out));
            if (replay.first_time.isEmpty() || latest < replay.first_time)
                ++month.before_journal;
            else
                month.unjournalled << shown();
            continue;
        }
        qsizetype at = -1;
        for (qsizetype i = 0; i < found->lines.size() && at < 0; ++i) {
            if (found->lines[i].hash == hash.view())
                at = i;
        }
        if (at < 0) {
            found->lines.remove(0);
            month.changed << shown();
            continue;
        }
        const Placed placed = found->lines[at];
        found->lines.remove(at);
        ++month.matched;
        if (placed.station < 0)
            continue;
        if (last_seq.size() <= placed.station)
            last_seq.resize(placed.station + 1, -1);
        if (placed.seq < last_seq[placed.station])
            month.reordered << shown() + QStringLiteral(" (stoi po rekordzie dodanym później)");
        else
            last_seq[placed.station] = placed.seq;
    }
}

bool in_range(const QString &yyyymm, const QString &from, const QString &to)
{
    return (from.isEmpty() || yyyymm >= from) && (to.isEmpty() || yyyymm <= to);
}

// Each anchor must still be on its chain: its file there, as long, with
// the same chain value after its line.
QStringList check_anchors(const Replay &replay, const QList<JournalHead> &anchors)
{
    QStringList failed;
    QHash<QString, const JournalFile *> by_name;
    for (const JournalFile &f : replay.files)
        by_name.insert(f.name, &f);
    for (const JournalHead &a : anchors) {
        const QString shown = weighing_journal::folder_name() + QLatin1Char('/') + a.file;
        const JournalFile *f = by_name.value(a.file);
        if (!f) {
            failed << QStringLiteral("%1: brak pliku, a miał %2 wierszy").arg(shown).arg(a.lines);
        } else if (a.lines == 0) {
            // Sent with its value only: it must be one of the file's.
            if (std::find(f->chains.begin(), f->chains.end(), QByteArrayView(a.chain)) ==
                f->chains.end())
                failed << QStringLiteral("%1: wartość łańcucha %2 nie leży na łańcuchu pliku "
                                         "(wiersze zmienione, usunięte lub obcięte)")
                              .arg(shown, QString::fromLatin1(a.chain.left(16)));
        } else if (f->lines < a.lines) {
            failed << QStringLiteral("%1 wiersz %2: brak wiersza (plik ma %3 wierszy, zapisany "
                                     "koniec łańcucha był w wierszu %2)")
                          .arg(shown)
                          .arg(a.lines)
                          .arg(f->lines);
        } else if (a.lines > 0 && f->chains[size_t(a.lines - 1)] != a.chain) {
            failed << QStringLiteral("%1 wiersz %2: wartość łańcucha inna niż zapisana (%3)")
                          .arg(shown)
                          .arg(a.lines)
                          .arg(QString::fromLatin1(a.chain.left(16)));
        }
    }
    return failed;
}

} // namespace

bool JournalCheck::holds() const
{
    return !no_journal && anchors_failed.isEmpty() &&
           std::all_of(months.begin(), months.end(), [](const MonthCheck &m) { return m.holds(); });
}

Result check_journal(const QString &data_dir, const QString &from, const QString &to,
                     JournalCheck *check, const QList<JournalHead> *anchors)
{
    Replay replay;
    QStringList seal_breaks;
    if (Result read = read_journals(data_dir, &replay, &seal_breaks); read.failed())
        return read;
    check->journal_lines = int(replay.events.size());
    check->heads.clear();
    QMap<QString, MonthCheck> months; // yyyymm → check; "" the open weighings
    for (const JournalFile &f : replay.files) {
        MonthCheck &month = months[f.yyyymm];
        month.journal_lines += f.lines;
        month.breaks += f.breaks;
        for (const QString &b : std::as_const(seal_breaks)) {
            if (b.startsWith(f.shown + QLatin1Char(' ')))
                month.breaks << b;
        }
        if (f.lines > 0) {
            JournalHead head{f.station, f.name, f.lines, f.chains.back().toByteArray()};
            check->heads.append(head);
        }
    }
    check->anchors_failed = anchors ? check_anchors(replay, *anchors) : QStringList();
    check->unsealed = !replay.files.empty() && !replay.any_seal;

    // Every record file of the range against its own table, side by side.
    const bool yard = to.isEmpty();
    std::vector<FileCheck> compared;
    const QMap<QString, QStringList> files = record_files(data_dir);
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().isEmpty() ? !yard : !in_range(it.key(), from, to))
            continue;
        for (const QString &file : it.value())
            compared.push_back({it.key(), file, cp1250_encode(file), nullptr, {}, {}});
    }
    // Tables made for files the journal never named before any is taken:
    // a table added later could move the others.
    for (const FileCheck &f : compared)
        replay.state[f.encoded_name];
    for (FileCheck &f : compared)
        f.table = &replay.state[f.encoded_name];
    on_every_core(int(compared.size()), 8, [&](int i) {
        compare_file(data_dir, replay, &compared[size_t(i)]);
        return !compared[size_t(i)].read.failed();
    });
    int records = 0;
    for (const FileCheck &f : compared) {
        if (f.read.failed())
            return f.read;
        MonthCheck &month = months[f.yyyymm];
        month.records += f.found.records;
        records += f.found.records;
        month.matched += f.found.matched;
        month.before_journal += f.found.before_journal;
        month.changed += f.found.changed;
        month.unjournalled += f.found.unjournalled;
        month.reordered += f.found.reordered;
    }
    check->no_journal = replay.files.empty() && records > 0;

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
            for (qsizetype i = 0; i < it->lines.size(); ++i)
                months[yyyymm].missing << QStringLiteral("%1: %2 (%3)")
                                              .arg(file, record_text(it.key()),
                                                   replay.last_where(table.key(), it.key()));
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
    QStringList seal_breaks;
    if (Result read = read_journals(data_dir, &replay, &seal_breaks); read.failed())
        return read;
    const QMap<QString, QStringList> files = record_files(data_dir);
    for (const QStringList &names : files) {
        for (const QString &file : names) {
            const QByteArray name = cp1250_encode(file);
            const Result read =
                scan_raw_lines(QDir(data_dir).filePath(file), [&](QByteArrayView line, int) {
                    const HashDigits hash = weighing_journal::record_hash_digits(line);
                    if (!hash.view().startsWith(wanted))
                        return true;
                    const Key key = record_key(line);
                    check->file = file;
                    check->record = record_text(key);
                    const KeyState state = replay.state.value(name).value(key);
                    const bool known =
                        std::any_of(state.lines.begin(), state.lines.end(),
                                    [&](const Placed &p) { return p.hash == hash.view(); });
                    check->outcome = known ? CodeCheck::Unchanged : CodeCheck::Unjournalled;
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
        if (it->change != '-' && it->change != '*' && it->hash.startsWith(wanted)) {
            check->outcome = CodeCheck::Changed;
            check->file = text(it->record_file);
            check->record = record_text(it->key);
            check->journal = replay.where(*it);
            break;
        }
    }
    return Result::done();
}
