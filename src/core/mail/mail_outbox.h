#pragma once

#include "core/store/result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The weighing documents a station mails, and what became of each. Two files
// per station in the data folder:
//
//   poczta_<host>.txt       the station appends one line per document to
//                           mail, inside the operation that stores the
//                           weighing (its outbox)
//   poczta_<host>.stan.txt  the sender's marks, the latest per mail counting
//
// The outbox, after its first line "#poczta<TAB>1":
//   <id><TAB><N|K><TAB><document><TAB><weighing><TAB><client code><TAB>
//   <addresses><TAB><record><TAB><check>
// K is a correction: the weighing's document as an edit left it. <record>
// is the weighing's line as that operation stored it: the mail shows the
// document as stored then, with that version's check code, whenever it goes.
// The marks, after "#poczta_stan<TAB>1":
//   <mark><TAB><id><TAB><time><TAB><words><TAB><check>
// with mark ">" (handed to the server now), "~" (not taken yet, tried again:
// the words say why), "+" (the server took it), "-" (refused: the server's
// words), "?" (the outcome is unknown: the connection ended after the whole
// message went and before the server's answer).
//
// Fields keep the bytes from space to "~" as they are and write any other
// byte, and "%", as %XX. The check is 8 hex digits of the SHA-1 of the line
// before it, so a line a crash cut short is never read as a shorter one.
// The outbox is read only under the data folder's lock, after a dead
// station's unfinished operation is undone: a mail is seen only once its
// weighing is committed. Only the sender writes the marks.
struct MailItem
{
    QString id; // unique across stations and runs
    bool correction = false;
    QString document; // the weighing's document number
    QString weighing; // the weighing's key: its document and entry time
    QString client_code;
    QStringList addresses;
    QString record; // the weighing's line as stored

    bool operator==(const MailItem &) const = default;
};

enum class MailState
{
    Waiting,
    Sending,
    Sent,
    Refused,
    Unknown,
};

struct MailOutcome
{
    MailState state = MailState::Waiting;
    QDateTime at;
    QString words;
};

class MailOutbox
{
public:
    MailOutbox(const QString &data_dir, const QString &host);
    static MailOutbox at(const QString &outbox_path);
    // Every station's outbox in the folder.
    static QStringList outboxes_in(const QString &data_dir);

    QString path() const { return path_; }
    QString state_path() const { return state_path_; }
    QString host_stem() const { return stem_; }

    // Inside a data operation the caller holds (the weighing's own).
    Result stage(const MailItem &item) const;
    // Under a lock of its own: a mail sent again on request.
    Result append(const MailItem &item) const;
    Result read(QList<MailItem> *items, int *unreadable = nullptr) const;
    // The mails appended from byte `*offset` on, and `*offset` moved past
    // the last whole line read: a sender that keeps it reads each line once,
    // not the outbox's whole history every round.
    Result read_since(qint64 *offset, QList<MailItem> *items, int *unreadable = nullptr) const;

    // The latest mark of each mail.
    Result read_states(QHash<QString, MailOutcome> *states) const;
    // The sender's mark; ">" and the outcomes that end a mail are on disk
    // before it returns, so a crash never makes a mail look unsent.
    Result mark(const QString &id, MailState state, const QDateTime &at,
                const QString &words = {}) const;

    static constexpr int kLockWaitMs = 1000;

private:
    MailOutbox(const QString &data_dir, const QString &path, const QString &stem);

    QString data_dir_;
    QString path_;
    QString state_path_;
    QString stem_;
};

QString mail_host_stem(const QString &host);

// A weighing's key in the outbox: its document and entry time.
QString mail_weighing_key(const QString &document, const QDateTime &time_in);

// What the folder says of each weighing's mail: the latest mail queued for
// it, by weighing key.
struct MailStatus
{
    MailItem item;
    MailOutcome outcome;
    QString outbox; // the outbox that holds it
};
Result read_mail_status(const QString &data_dir, QHash<QString, MailStatus> *by_weighing);

// "czeka", "wysłany 2026-12-12 10:00:05", "odrzucony: 550 ...", ...
QString mail_state_text(const MailOutcome &outcome);
