#include "core/store/weighing_journal.h"

#include "core/store/codepage.h"
#include "core/store/data_operation.h"
#include "core/store/fields.h"
#include "core/store/file_io.h"
#include "core/store/lazy_library.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <openssl/evp.h>

namespace {

thread_local const JournalScope *t_scope = nullptr;

QString decoded(QByteArrayView bytes)
{
    return cp1250_decode(bytes.data(), bytes.size());
}

// The last line of some bytes of a data file, without its line end; empty
// when there is none.
QByteArray last_line(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.chop(1);
    const qsizetype start = bytes.lastIndexOf('\n') + 1;
    return bytes.sliced(start).toByteArray();
}

// The last line of the journal as this station's change will find it: what
// the open operation appended, else the end of the file on the disk. Only
// the end is read: a month's journal grows long and is appended to on
// every weighing.
bool previous_line(const QString &path, QByteArray *line, QString *error)
{
    line->clear();
    if (DataOperation *op = DataOperation::collecting(path)) {
        QByteArray bytes;
        if (op->staged_appended(path, &bytes)) {
            *line = last_line(bytes);
            if (!line->isEmpty())
                return true;
        } else {
            bool there = false;
            QString unreadable;
            if (op->staged(path, &bytes, &there, &unreadable)) {
                // A journal that cannot be read has no last line to chain to.
                if (!unreadable.isEmpty()) {
                    *error = unreadable;
                    return false;
                }
                *line = last_line(bytes);
                return true;
            }
        }
    }
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const qint64 size = f.size();
    for (qint64 tail = 4096;; tail *= 4) {
        const qint64 from = qMax<qint64>(0, size - tail);
        if (!f.seek(from)) {
            *error = f.errorString();
            return false;
        }
        const QByteArray bytes = f.read(size - from);
        if (f.error() != QFileDevice::NoError) {
            *error = f.errorString();
            return false;
        }
        *line = last_line(bytes);
        // A line that began before the part read is read again, longer.
        if (from == 0 || line->size() < bytes.size() - 2)
            return true;
    }
}

} // namespace

namespace weighing_journal {

QString time_text(const QDateTime &time)
{
    int offset = 0;
    if (time.timeSpec() == Qt::UTC) {
        // A station's wall clock (held as UTC, see texts.h): the zone's
        // offset now, which tells the two 02:30s of the night the clocks go
        // back apart; for a wall time far from now, the zone's at that time.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime now_wall(now.date(), now.time(), Qt::UTC);
        offset = qAbs(now_wall.secsTo(time)) < 3600
                     ? now.offsetFromUtc()
                     : QDateTime(time.date(), time.time(), Qt::LocalTime).offsetFromUtc();
    } else {
        offset = time.offsetFromUtc();
    }
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool has_offset(QStringView time)
{
    return time.size() == 29 && (time[23] == u'+' || time[23] == u'-');
}

QString seal_name(const QString &journal_base)
{
    return QStringLiteral("pieczec_") + journal_base + QStringLiteral(".txt");
}

QString station_file_part(const QString &station)
{
    return file_name(QDateTime(QDate(2000, 1, 1), QTime()), station).mid(7).chopped(4);
}

} // namespace weighing_journal

namespace {

// The last line of the station's journal file before `this_file` (by name,
// so by month); empty when there is none.
bool previous_journal_end(const QString &folder, const QString &this_file, const QString &station,
                          QString *file, QByteArray *line, QString *error)
{
    line->clear();
    const QRegularExpression name(
        QStringLiteral("^\\d{6}_") +
        QRegularExpression::escape(weighing_journal::station_file_part(station)) +
        QStringLiteral("\\.txt$"));
    QString latest;
    for (const QString &entry : QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (entry < this_file && entry > latest && name.match(entry).hasMatch())
            latest = entry;
    }
    if (latest.isEmpty())
        return true;
    *file = QDir(folder).filePath(latest);
    return previous_line(*file, line, error);
}

// Whether the first line of a journal file carries its time's offset: the
// file was written since journals open with the start line.
bool first_time_has_offset(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(64);
    const qsizetype tab = head.indexOf('\t');
    return tab > 0 && weighing_journal::has_offset(QString::fromLatin1(head.first(tab)));
}

// Seals the record files as they stand, in `pieczec_<journal>.txt` (each
// record's file and SHA-256, in file order), and makes the start line that
// names the seal and carries its SHA-256: a record the journal never
// changed is then accepted only if the seal holds it.
Result write_start(const QString &data_dir, const QString &folder, const JournalScope &scope,
                   const QString &stamp, const QString &journal_base, QByteArrayView chain,
                   QByteArray *start_line)
{
    QStringList seal;
    int count = 0;
    QStringList files;
    for (const QString &file : QDir(data_dir).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        if (weighing_journal::is_record_file(file))
            files << file;
    }
    files.sort();
    for (const QString &file : files) {
        // From the disk, past the open operation: the seal holds the files
        // as they stood before the change that opens the journal, which is
        // journalled itself.
        QFile f(QDir(data_dir).filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            return Result::failed(StoreError::of_file(f.fileName(), f.errorString()));
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return Result::failed(StoreError::of_file(f.fileName(), f.errorString()));
        for (const QByteArrayView l : line_views(bytes)) {
            if (l.trimmed().isEmpty())
                continue;
            seal << file + QLatin1Char('\t') +
                        QString::fromLatin1(weighing_journal::record_hash_digits(l).view());
            ++count;
        }
    }
    // Appended, not written whole: a new file appended to is undone with
    // the operation like the journal's own lines. A seal left by an earlier
    // start of this station-month (its journal gone) is not added to.
    QString seal_file = weighing_journal::seal_name(journal_base);
    for (int n = 2; QFile::exists(QDir(folder).filePath(seal_file)); ++n)
        seal_file = weighing_journal::seal_name(journal_base + QStringLiteral("_%1").arg(n));
    // Nothing to seal, no file: the start line's count says so.
    if (!seal.isEmpty()) {
        if (Result r = append_lines(QDir(folder).filePath(seal_file), seal); !r.ok())
            return r;
    }
    JournalLine entry;
    entry.time = stamp;
    entry.station = scope.station;
    entry.operator_name = scope.operator_name;
    entry.operation = scope.operation;
    entry.change = u'*';
    entry.file = seal_file;
    entry.weight_doc = QString::number(count);
    entry.hash = weighing_journal::record_hash(encode_lines(seal));
    *start_line = cp1250_encode(weighing_journal::format_line(entry, chain));
    return Result::done();
}

} // namespace

namespace weighing_journal {

QByteArray chain_start()
{
    return QByteArray(64, '0');
}

QString folder_name()
{
    return QStringLiteral("dziennik");
}

QString file_name(const QDateTime &time, const QString &station)
{
    QString name = station;
    for (QChar &c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!plain)
            c = u'_';
    }
    return time.toString(QStringLiteral("yyyyMM")) + QLatin1Char('_') + name +
           QStringLiteral(".txt");
}

namespace {

struct CryptoApi
{
    decltype(&EVP_MD_fetch) fetch;
    decltype(&EVP_MD_CTX_new) ctx_new;
    decltype(&EVP_MD_CTX_free) ctx_free;
    decltype(&EVP_DigestInit_ex) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) final;
};

const CryptoApi &crypto()
{
    static const LoadedApi<CryptoApi> loaded =
        load_api<CryptoApi>(WAGA_SONAME_CRYPTO, [](LazyLibrary &l, CryptoApi &a) {
            return l.resolve("EVP_MD_fetch", &a.fetch) && l.resolve("EVP_MD_CTX_new", &a.ctx_new) &&
                   l.resolve("EVP_MD_CTX_free", &a.ctx_free) &&
                   l.resolve("EVP_DigestInit_ex", &a.init) &&
                   l.resolve("EVP_DigestUpdate", &a.update) &&
                   l.resolve("EVP_DigestFinal_ex", &a.final);
        });
    // The journal cannot go on without its hashes: a record stored without
    // its line would stand unproven.
    if (!loaded.api())
        qFatal("waga: SHA-256 not available: %s", qPrintable(loaded.why));
    return *loaded.api();
}

// SHA-256 through the crypto library, which uses the processor's SHA
// instructions where there are any: the verifier hashes every record and
// every journal line of ten years. The digest is fetched once, not looked up
// again for every line.
void sha256(QByteArrayView a, QByteArrayView b, HashDigits *out)
{
    const CryptoApi &api = crypto();
    static EVP_MD *const md = api.fetch(nullptr, "SHA256", nullptr);
    struct Context
    {
        const CryptoApi &api;
        EVP_MD_CTX *ctx = api.ctx_new();
        ~Context() { api.ctx_free(ctx); }
    };
    thread_local Context c{api};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!md || !c.ctx || api.init(c.ctx, md, nullptr) != 1 ||
        api.update(c.ctx, a.data(), size_t(a.size())) != 1 ||
        api.update(c.ctx, b.data(), size_t(b.size())) != 1 ||
        api.final(c.ctx, digest, &size) != 1 || size != 32)
        qFatal("waga: SHA-256 not available");
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        out->hex[2 * i] = kHex[digest[i] >> 4];
        out->hex[2 * i + 1] = kHex[digest[i] & 0xf];
    }
}

} // namespace

HashDigits record_hash_digits(QByteArrayView line)
{
    HashDigits out;
    sha256(line, {}, &out);
    return out;
}

HashDigits chain_digits(QByteArrayView previous, QByteArrayView line_head)
{
    HashDigits out;
    sha256(previous, line_head, &out);
    return out;
}

QByteArray record_hash(QByteArrayView line)
{
    return record_hash_digits(line).view().toByteArray();
}

QByteArray chain_value(QByteArrayView previous, QByteArrayView line_head)
{
    return chain_digits(previous, line_head).view().toByteArray();
}

QString format_line(const JournalLine &line, QByteArrayView previous)
{
    const QString head =
        join_fields({line.time, line.station, line.operator_name, line.operation,
                     QString(line.change), line.file, line.weight_doc, line.registry, line.time_in,
                     QString::fromLatin1(line.hash)}) +
        QLatin1Char('\t');
    return head + QString::fromLatin1(chain_value(previous, cp1250_encode(head)));
}

bool parse_line(QByteArrayView bytes, JournalLine *line, QByteArrayView *head)
{
    if (bytes.count('\t') != 10)
        return false;
    const QByteArrayView change = field_view(bytes, 5);
    if (change.size() != 1 || !QByteArrayView("+=-*!").contains(change[0]))
        return false;
    line->time = decoded(field_view(bytes, 1));
    line->station = decoded(field_view(bytes, 2));
    line->operator_name = decoded(field_view(bytes, 3));
    line->operation = decoded(field_view(bytes, 4));
    line->change = QLatin1Char(change[0]);
    line->file = decoded(field_view(bytes, 6));
    line->weight_doc = decoded(field_view(bytes, 7));
    line->registry = decoded(field_view(bytes, 8));
    line->time_in = decoded(field_view(bytes, 9));
    line->hash = field_view(bytes, 10).toByteArray();
    line->chain = field_view(bytes, 11).toByteArray();
    if (head)
        *head = bytes.first(bytes.lastIndexOf('\t') + 1);
    return true;
}

bool is_record_file(const QString &file_name)
{
    static const QRegularExpression name(QStringLiteral("^(plac|\\d{6})(_p)?\\.txt$"));
    return name.match(file_name).hasMatch();
}

void record_key(QByteArrayView line, QString *weight_doc, QString *registry, QString *time_in)
{
    *weight_doc = decoded(field_view(line, 2));
    *registry = decoded(field_view(line, 1));
    *time_in = decoded(field_view(line, 8));
}

namespace {

// Appends `entry` to the chain of the scope's station, in the journal of
// the data folder `data_dir`; the time, station, operator and operation
// come from the scope.
Result append_entry(const QString &data_dir, const JournalScope &scope, JournalLine entry)
{
    const QString folder = QDir(data_dir).filePath(folder_name());
    const QDateTime time = scope.time.isValid() ? scope.time : QDateTime::currentDateTime();
    const QString path = QDir(folder).filePath(file_name(time, scope.station));
    if (!QDir().mkpath(folder))
        return Result::failed(write_error(path, QStringLiteral("nie można utworzyć folderu")));
    QByteArray previous;
    QString why;
    if (!previous_line(path, &previous, &why))
        return Result::failed(write_error(path, why));
    const QString stamp = time_text(time);
    QByteArray chain = chain_start();
    if (previous.isEmpty()) {
        // A new month's file goes on from the end of the station's previous
        // one, so a file taken out of the middle breaks the chain; the
        // station's first file (or the first since its journal carried no
        // time offsets) opens with the start line sealing the record files.
        QString previous_file;
        if (!previous_journal_end(folder, QFileInfo(path).fileName(), scope.station, &previous_file,
                                  &previous, &why))
            return Result::failed(write_error(previous_file, why));
        JournalLine last;
        const bool continued = !previous.isEmpty() && parse_line(previous, &last);
        if (continued)
            chain = last.chain;
        // A station whose journal began before the start line existed
        // seals in its first month after: its previous file opened without
        // a time offset.
        if (!continued || !first_time_has_offset(previous_file)) {
            QByteArray start_line;
            if (Result sealed = write_start(data_dir, folder, scope, stamp,
                                            QFileInfo(path).completeBaseName(), chain, &start_line);
                !sealed.ok())
                return sealed;
            if (Result r = append_line(path, decoded(start_line)); !r.ok())
                return r;
            chain = start_line.mid(start_line.lastIndexOf('\t') + 1);
        }
    } else {
        // A last line spoilt by hand must not stop the weighings: the chain
        // starts afresh, and the verifier reports the spoilt line.
        JournalLine last;
        if (parse_line(previous, &last))
            chain = last.chain;
    }
    entry.time = stamp;
    entry.station = scope.station;
    entry.operator_name = scope.operator_name;
    entry.operation = scope.operation;
    return append_line(path, format_line(entry, chain));
}

} // namespace

Result record_change(const QString &record_path, QChar change, QByteArrayView line)
{
    const JournalScope *scope = JournalScope::current();
    const QFileInfo record(record_path);
    if (!scope || !is_record_file(record.fileName()))
        return Result::done();
    JournalLine entry;
    entry.change = change;
    entry.file = record.fileName();
    record_key(line, &entry.weight_doc, &entry.registry, &entry.time_in);
    if (change != u'-')
        entry.hash = record_hash(line);
    return append_entry(record.absolutePath(), *scope, entry);
}

Result weighing_note(const QString &data_dir, const QString &subject, const QString &weight_doc)
{
    const JournalScope *scope = JournalScope::current();
    if (!scope)
        return Result::failed(write_error(QDir(data_dir).filePath(folder_name()),
                                          QStringLiteral("zapis bez stanowiska")));
    JournalLine entry;
    entry.change = kNote;
    entry.file = subject;
    entry.weight_doc = weight_doc;
    return append_entry(data_dir, *scope, entry);
}

bool current_head(const QString &data_dir, const QString &station, QString *file, QByteArray *chain)
{
    const QString folder = QDir(data_dir).filePath(folder_name());
    // Past every month's name: the latest file of the station.
    QString path;
    QByteArray line;
    QString error;
    if (!previous_journal_end(folder, QStringLiteral("999999"), station, &path, &line, &error) ||
        line.isEmpty())
        return false;
    JournalLine last;
    if (!parse_line(line, &last))
        return false;
    *file = QFileInfo(path).fileName();
    *chain = last.chain;
    return true;
}

QByteArray stored_record_hash(const w_record &record, int decimals)
{
    return record_hash(cp1250_encode(format_record(record, decimals)));
}

QString check_code(const w_record &record, int decimals, int digits)
{
    return QString::fromLatin1(stored_record_hash(record, decimals).left(digits)).toUpper();
}

} // namespace weighing_journal

JournalScope::JournalScope(const QString &station_, const QString &operator_name_,
                           const QString &operation_, const QDateTime &time_)
    : station(station_), operator_name(operator_name_), operation(operation_), time(time_),
      outer_(t_scope)
{
    t_scope = this;
}

JournalScope::~JournalScope()
{
    t_scope = outer_;
}

const JournalScope *JournalScope::current()
{
    return t_scope;
}
