#pragma once

#include "core/store/record.h"
#include "core/store/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The tamper-evident journal of weighing records. Every line a weighing
// operation adds to, changes in or removes from a record file (plac.txt,
// plac_p.txt, yyyymm.txt, yyyymm_p.txt) gets one journal line, staged in the
// same data-folder operation as the record itself, so both are written or
// neither is.
//
// Each station appends to its own file per month,
// `dziennik/<yyyymm>_<station>.txt`, with its own chain: a line's chain value
// is the SHA-256 of the previous line's chain value and the line itself, so
// a line changed, inserted or removed by hand breaks the chain. Stations
// never write to each other's files, and within one file appends are
// serialised by the data-folder lock, so a race between stations cannot
// break a chain.
//
// Each station-month file goes on from the chain value the station's
// previous file ended with, so a file taken out of the middle breaks the
// chain. The station's first file opens with a start line that seals the
// record files as they stood (`pieczec_<yyyymm>_<station>.txt`: each
// record's file and SHA-256), so a record the journal never saw is accepted
// only when it was there before the journal began.
//
// A journal line, tab-separated like every data line (Windows-1250, CR LF):
//   1 time (yyyy-MM-dd hh:mm:ss.zzz+hh:mm, the wall clock and its offset
//     from UTC; journals written before the offset was added have none)
//   2 station  3 operator  4 operation
//   5 change: + a line added, = a line replaced in place, - a line removed,
//     * the station's start, ! a note on a weighing that changes no record
//   6 record file (name in the data folder); for *, the seal file; for !,
//     what the note is of ("bdo:<card id>": the weighing's transfer card
//     in the national waste database)
//   7 document number (for *, the number of records sealed)
//   8 registration  9 first-weighing time (as stored); empty for !
//   10 SHA-256 of the record line's bytes as stored (empty for - and !;
//      for *, of the seal file)
//   11 chain value
// For !, the operation (4) says what became of the weighing: the note
// stands in the chain, so it cannot be removed or changed unnoticed.

struct JournalLine
{
    QString time;
    QString station;
    QString operator_name;
    QString operation;
    QChar change;
    QString file;
    QString weight_doc;
    QString registry;
    QString time_in;
    QByteArray hash;  // lower-case hex
    QByteArray chain; // lower-case hex
};

namespace weighing_journal {

// The chain value before the first line of every journal file.
QByteArray chain_start();
QString folder_name(); // "dziennik"
// "202612_waga1.txt": the station name with every character but letters,
// digits, '-' and '.' turned into '_'.
QString file_name(const QDateTime &time, const QString &station);

// Lower-case hex SHA-256 of a record line's bytes (without its line end).
QByteArray record_hash(QByteArrayView line);
// The chain value of a journal line: its bytes up to and including the tab
// before the chain field, after the previous line's chain value.
QByteArray chain_value(QByteArrayView previous, QByteArrayView line_head);

// The same digits in a buffer of their own, for the verifier's million
// comparisons without an allocation each.
struct HashDigits
{
    char hex[64];
    QByteArrayView view() const { return {hex, 64}; }
};
HashDigits record_hash_digits(QByteArrayView line);
HashDigits chain_digits(QByteArrayView previous, QByteArrayView line_head);

// The text of a journal line, its chain value after `previous` filled in
// (`line.chain` is not read).
QString format_line(const JournalLine &line, QByteArrayView previous);

// Reads a journal line's bytes; false when it does not have its 11 fields.
// `head` gets the bytes the chain value covers.
bool parse_line(QByteArrayView bytes, JournalLine *line, QByteArrayView *head = nullptr);

// Whether the journal covers changes of this file: the open and monthly
// record files and their entry files.
bool is_record_file(const QString &file_name);

// The document number, registration and first-weighing time of a record
// line's bytes.
void record_key(QByteArrayView line, QString *weight_doc, QString *registry, QString *time_in);

// What the change field of a note holds.
constexpr char16_t kNote = u'!';

// Journals a note on the weighing `weight_doc` under the current
// JournalScope (its operation says what became of the weighing); `subject`
// is what the note is of. Failed outside a JournalScope, or when the journal
// cannot be read or written.
Result weighing_note(const QString &data_dir, const QString &subject, const QString &weight_doc);

// Journals one change of a record line of `record_path`: for + and = the
// line as now stored, for - the line removed. Does nothing outside a
// JournalScope or for a file that is no record file. Failed when the journal
// cannot be read or written: the change must then fail as well.
Result record_change(const QString &record_path, QChar change, QByteArrayView line);

// The SHA-256 of a record as format_record stores it, and the check code a
// printout shows of it: its first digits, in capitals. 16 digits (64 bits)
// make a forged record with the same code out of reach.
constexpr int kCheckCodeDigits = 16;
QByteArray stored_record_hash(const w_record &record, int decimals);
QString check_code(const w_record &record, int decimals, int digits = kCheckCodeDigits);

// A journal time: the wall clock with its UTC offset. A time held as UTC is
// a station's wall clock (see texts.h) and gets its zone's offset.
QString time_text(const QDateTime &time);
// Whether a journal time carries its offset (journals written before that
// do not: their times are read as local).
bool has_offset(QStringView time);
// "pieczec_202612_waga1.txt" for the journal "202612_waga1".
QString seal_name(const QString &journal_base);
// The station's part of its journal files' names.
QString station_file_part(const QString &station);

// Where the station's chain ends now: its latest journal file's name and
// last chain value. False when it has no journal yet or it cannot be read.
bool current_head(const QString &data_dir, const QString &station, QString *file,
                  QByteArray *chain);

} // namespace weighing_journal

// Who changes weighing records, and why, while it lives on this thread:
// weighing operations open one around their data-folder operation.
class JournalScope
{
public:
    // A null `time` takes the time of each change as it is journalled.
    JournalScope(const QString &station, const QString &operator_name, const QString &operation,
                 const QDateTime &time = {});
    ~JournalScope();
    JournalScope(const JournalScope &) = delete;
    JournalScope &operator=(const JournalScope &) = delete;

    static const JournalScope *current();

    QString station;
    QString operator_name;
    QString operation;
    QDateTime time;

private:
    const JournalScope *outer_ = nullptr;
};
