#include "core/journal/journal_verify.h"
#include "core/store/fields.h"

#include "core/store/codepage.h"
#include "core/store/on_every_core.h"
#include "core/store/text_file.h"
#include "core/store/weighing_journal.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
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

// The hashes a key's lines had when last journalled: nearly always one, so
// they are kept without an allocation of their own.
using Hashes = QVarLengthArray<QByteArrayView, 2>;
// One record file's journalled state.
using Table = QHash<Key, Hashes>;

// One journalled change, in the order of replay. Its views point into the
// journal file's bytes, which the replay keeps.
struct Event
{
    QByteArrayView time;
    QByteArrayView record_file;
    Key key;
    QByteArrayView hash;
    int file = 0; // index of the journal file
    int line = 0;
    char change = '+';
};

// One journal file, read and its chain checked on its own.
struct JournalFile
{
    QString yyyymm;
    QString shown; // "dziennik/202612_waga1.txt"
    QByteArray bytes;
    std::vector<Event> events;
    int lines = 0;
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

void read_journal(const QString &path, int index, JournalFile *file)
{
    file->read = read_file_bytes(path, &file->bytes);
    if (!file->read.ok())
        return;
    const QByteArray start = weighing_journal::chain_start();
    QByteArrayView previous = start; // the chain field of the line before, in `file->bytes`
    bool resync = false;
    for (const QByteArrayView bytes : line_views(file->bytes)) {
        const int number = ++file->lines;
        const auto where = [&] {
            return QStringLiteral("%1 wiersz %2").arg(file->shown).arg(number);
        };
        std::array<QByteArrayView, 11> f;
        if (!split_line(bytes, &f)) {
            file->breaks << where() + QStringLiteral(": wiersz nieczytelny");
            resync = true;
            continue;
        }
        const QByteArrayView chain = f[10];
        const QByteArrayView head = bytes.first(chain.data() - bytes.data());
        if (!resync && weighing_journal::chain_digits(previous, head).view() != chain)
            file->breaks << where() + QStringLiteral(": łańcuch przerwany");
        resync = false;
        previous = chain;
        const QByteArrayView change = f[4];
        if (change.size() != 1 || !QByteArrayView("+=-").contains(change[0])) {
            file->breaks << where() + QStringLiteral(": nieznana zmiana");
            continue;
        }
        file->events.push_back({f[0], f[5], Key{f[6], f[7], f[8]}, f[9], index, number, change[0]});
    }
}

struct Replay
{
    std::vector<JournalFile> files;
    std::vector<Event> events;          // of every file, in time order
    QByteArrayView first_time;          // of the first journal line, "yyyy-MM-dd hh:mm:ss"
    QHash<QByteArrayView, Table> state; // record file → its journalled state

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
    QString where(const Event &e) const
    {
        return QStringLiteral("%1 wiersz %2").arg(files[size_t(e.file)].shown).arg(e.line);
    }
};

Result read_journals(const QString &data_dir, Replay *replay)
{
    const QDir folder(QDir(data_dir).filePath(weighing_journal::folder_name()));
    static const QRegularExpression name(QStringLiteral("^(\\d{6})_.+\\.txt$"));
    for (const QString &file :
         folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch())
            continue;
        JournalFile &f = replay->files.emplace_back();
        f.yyyymm = m.captured(1);
        f.shown = weighing_journal::folder_name() + QLatin1Char('/') + file;
    }
    // Each file has its own chain, so the files are read side by side.
    std::vector<JournalFile> &files = replay->files;
    on_every_core(int(files.size()), 8, [&](int i) {
        JournalFile &f = files[size_t(i)];
        read_journal(folder.filePath(f.shown.section(QLatin1Char('/'), 1)), i, &f);
        return !f.read.failed();
    });
    size_t count = 0;
    for (const JournalFile &f : files) {
        if (f.read.failed())
            return f.read;
        count += f.events.size();
    }
    std::vector<Event> &events = replay->events;
    events.reserve(count);
    for (JournalFile &f : files) {
        events.insert(events.end(), f.events.begin(), f.events.end());
        f.events = {};
    }
    // Lines of one station keep their file order; stations' lines meet by
    // time. One station's files, read in name order, are in order already.
    const auto earlier = [](const Event &a, const Event &b) { return a.time < b.time; };
    if (!std::is_sorted(events.begin(), events.end(), earlier))
        std::stable_sort(events.begin(), events.end(), earlier);

    Table *table = nullptr;
    QByteArrayView table_file;
    for (const Event &e : events) {
        if (!table || e.record_file != table_file) {
            table = &replay->state[e.record_file];
            table_file = e.record_file;
        }
        Hashes &hashes = (*table)[e.key];
        if (e.change == '+') {
            hashes.append(e.hash);
        } else if (e.change == '=') {
            if (hashes.isEmpty())
                hashes.append(e.hash);
            else
                hashes.first() = e.hash;
        } else if (!hashes.isEmpty()) {
            hashes.remove(0);
        }
        const QByteArrayView time = e.time.first(std::min<qsizetype>(e.time.size(), 19));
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
void compare_file(const QString &data_dir, QByteArrayView first_time, FileCheck *file)
{
    QByteArray bytes;
    file->read = read_file_bytes(QDir(data_dir).filePath(file->name), &bytes);
    if (!file->read.ok())
        return;
    Table &table = *file->table;
    MonthCheck &month = file->found;
    int number = 0;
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
        auto found = table.find(key);
        if (found == table.end() || found->isEmpty()) {
            // Its latest time before the journal began: written before it existed.
            std::array<char, 19> in, out;
            const QByteArrayView latest = std::max(comparable_time(field_view(line, 8), &in),
                                                   comparable_time(field_view(line, 9), &out));
            if (first_time.isEmpty() || latest < first_time)
                ++month.before_journal;
            else
                month.unjournalled << shown();
            continue;
        }
        const HashDigits hash = weighing_journal::record_hash_digits(line);
        if (const qsizetype at = found->indexOf(hash.view()); at >= 0) {
            found->remove(at);
            ++month.matched;
        } else {
            found->remove(0);
            month.changed << shown();
        }
    }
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
    if (Result read = read_journals(data_dir, &replay); read.failed())
        return read;
    check->journal_lines = int(replay.events.size());
    QMap<QString, MonthCheck> months; // yyyymm → check; "" the open weighings
    for (const JournalFile &f : replay.files) {
        MonthCheck &month = months[f.yyyymm];
        month.journal_lines += f.lines;
        month.breaks += f.breaks;
    }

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
        compare_file(data_dir, replay.first_time, &compared[size_t(i)]);
        return !compared[size_t(i)].read.failed();
    });
    for (const FileCheck &f : compared) {
        if (f.read.failed())
            return f.read;
        MonthCheck &month = months[f.yyyymm];
        month.records += f.found.records;
        month.matched += f.found.matched;
        month.before_journal += f.found.before_journal;
        month.changed += f.found.changed;
        month.unjournalled += f.found.unjournalled;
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
    if (Result read = read_journals(data_dir, &replay); read.failed())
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
                    check->outcome = replay.state.value(name).value(key).contains(hash.view())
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
            check->file = text(it->record_file);
            check->record = record_text(it->key);
            check->journal = replay.where(*it);
            break;
        }
    }
    return Result::done();
}
