#pragma once

#include "core/bdo/bdo_client.h"
#include "core/remotelog/remote_outbox.h"
#include "core/store/result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// A receive confirmation waiting to be sent to the national waste database.
struct PendingConfirmation
{
    QString id; // unique within the station: the weighing's document and time
    QString card_id;
    QString card_number;
    qint64 net_kg = 0;
    QDateTime weighed;
    QString document;
    BdoCard::Kind card_kind = BdoCard::Kpok; // which receive confirmation takes it

    double mass_mg() const { return double(net_kg) / 1000.0; }
    // What the confirmation's remarks say: the document and the weighing's time.
    QString remarks() const;
    bool operator==(const PendingConfirmation &) const = default;
};

// How the station's confirmations stand (`waga bdo status`).
struct BdoCounts
{
    int waiting = 0; // in the outbox, the unknown ones among them
    int unknown = 0; // sent with no answer yet: the card's state is asked before anything more
    int sent = 0;
    int set_aside = 0;
};

// The station's confirmations not yet taken by the database:
// `bdo_kpo_<host>.txt` in the data folder, in the remote log's outbox form
// (append-only under the data-folder lock, a check per line; a row's values:
// card id, card number, net kg, time, document, card kind "KPO" or "KPOK",
// the kind missing from rows of earlier builds, which confirmed KPOK only;
// rows refused
// set aside in `bdo_kpo_<host>_odlozone.txt` with the database's words).
// What became of each confirmation (sent or refused, with the card) is
// appended to `bdo_kpo_<host>_wyniki.txt`, which the report reads, and
// noted in the weighing journal on the weighing it confirms.
//
// A confirmation whose answer may be lost is unknown: before each sending a
// line "?" for it goes into `bdo_kpo_<host>_niepewne.txt` (time, "?" or "=",
// id, card number, document; tab-separated), and "=" follows when nothing
// of it reached the database. Until its outcome is written, a row whose last
// line there is "?" may have been taken: the database is asked for the
// card's state before it is sent again. The outbox itself keeps the form the
// earlier builds read.
class BdoOutbox
{
public:
    BdoOutbox(const QString &data_dir, const QString &host);

    Result add(const PendingConfirmation &confirmation);
    Result waiting(QList<PendingConfirmation> *confirmations) const;
    // At start: unreadable lines set aside, the file written anew.
    Result recover(QList<PendingConfirmation> *confirmations);
    Result mark_sent(const PendingConfirmation &confirmation);
    Result set_aside(const PendingConfirmation &confirmation, const QString &words);
    // The two halves of the two above, for an outcome written again after a
    // failure: the outcome recorded (outcomes file and weighing journal), then
    // the row out of the outbox (`words` non-empty: set aside with them).
    Result record_outcome(const PendingConfirmation &confirmation, bool sent, const QString &words);
    Result close(const PendingConfirmation &confirmation, bool sent, const QString &words);

    // Before each sending: from now on its outcome is unknown.
    Result mark_unknown(const PendingConfirmation &confirmation);
    // Nothing of that sending reached the database.
    Result clear_unknown(const PendingConfirmation &confirmation);
    // The waiting confirmations whose outcome is unknown, by id, with the
    // time of their last sending.
    Result unknown(QHash<QString, QDateTime> *since) const;
    // The marks of rows that no longer wait left out.
    Result compact_unknown();
    // The set-aside confirmations back in the outbox, oldest first
    // (`waga bdo resend`, after mending what was refused).
    Result resend(int *moved);
    BdoCounts counts() const;

    QString path() const { return box_.path(); }
    QString set_aside_path() const { return box_.set_aside_path(); }
    QString outcomes_path() const { return outcomes_path_; }
    QString unknown_path() const { return unknown_path_; }

private:
    Result unknown_marks(QHash<QString, QDateTime> *since) const;
    Result record(const PendingConfirmation &confirmation, const QString &outcome,
                  const QString &words);

    QString data_dir_;
    QString host_;
    RemoteOutbox box_;
    QString outcomes_path_;
    QString unknown_path_;
};

// The hosts of the stations that have an outbox in the folder (as their
// file names spell them: a BdoOutbox of that host opens the same files).
QStringList bdo_outbox_hosts(const QString &data_dir);

// One line of the outcomes file.
struct BdoOutcome
{
    QString document;
    QString card_id;
    QString card_number;
    bool sent = false;
    QString words;
};
// The outcomes of every station's confirmations, by document number (the
// last one of a document counts).
Result read_bdo_outcomes(const QString &data_dir, QList<BdoOutcome> *outcomes);
