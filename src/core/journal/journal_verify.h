#pragma once

#include "core/store/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Replays the weighing journals of a data folder against its record files.
// Each station's lines are taken in the order of its own chain, across its
// monthly files; stations meet through the records' keys (a weighing opened
// on one station and finished on another), their lines interleaved by UTC
// time only where the keys do not decide. All journal files are replayed,
// whatever the range: a finished weighing of one month may be edited in a
// later one. Only the record files of the range are compared.

// Where a station's chain stood: after `lines` lines of its journal file
// `file` (the name in dziennik/), the chain value `chain`. Saved by an
// auditor or sent to the remote log, and checked against the folder later.
struct JournalHead
{
    QString station; // as its journal file names it
    QString file;
    int lines = 0;    // 0: anywhere in the file (as the remote log has it)
    QByteArray chain; // lower-case hex
};

struct MonthCheck
{
    QString month; // "2026-12"; "plac" for the open weighings
    int records = 0;
    int matched = 0; // records as last journalled
    // Records never journalled that a station's start sealed as they stand
    // (in journals without a seal: older than the first journal line).
    int before_journal = 0;
    int journal_lines = 0;    // lines of this month's journal files
    QStringList changed;      // records whose bytes differ from their last journalled state
    QStringList unjournalled; // records neither journalled nor sealed
    QStringList missing;      // journalled records that are not in their file
    QStringList breaks;       // chain breaks of this month's journal files
    QStringList reordered;    // records in another order than their station journalled them

    // Written before the journal existed: nothing in it was journalled.
    bool not_journalled() const
    {
        return records > 0 && before_journal == records && journal_lines == 0 &&
               missing.isEmpty() && breaks.isEmpty();
    }
    bool holds() const
    {
        return changed.isEmpty() && unjournalled.isEmpty() && missing.isEmpty() &&
               breaks.isEmpty() && reordered.isEmpty();
    }
};

struct JournalCheck
{
    QList<MonthCheck> months; // in month order, the open weighings last
    int journal_lines = 0;    // all journal lines replayed
    // Records but no journal at all: nothing in the folder is vouched for
    // (a folder never journalled, or its journal deleted).
    bool no_journal = false;
    // No station's start sealed the record files (journals written before
    // the seal): records older than the first journal line pass unsealed.
    bool unsealed = false;
    QList<JournalHead> heads;   // where each journal file ends now
    QStringList anchors_failed; // saved or sent heads no longer on their chain
    bool holds() const;
};

// `from` and `to` are "yyyymm"; empty for an open end. Each of `anchors`
// (when given) must still be on its chain. Failed when a file cannot be read.
Result check_journal(const QString &data_dir, const QString &from, const QString &to,
                     JournalCheck *check, const QList<JournalHead> *anchors = nullptr);

// A printed code (the first hex digits of a record's SHA-256) looked up.
struct CodeCheck
{
    enum Outcome
    {
        Unchanged,    // a stored record carries it and stands as journalled
        Unjournalled, // a stored record carries it but the journal does not know it
        Changed,      // the journal knows it, but no stored record carries it any more
        Unknown,      // neither
    };
    Outcome outcome = Unknown;
    QString file;    // where the record is (or was)
    QString record;  // document number, registration, first-weighing time
    QString journal; // Changed: the journal line that recorded it
};

Result check_code(const QString &data_dir, const QString &code, CodeCheck *check);
