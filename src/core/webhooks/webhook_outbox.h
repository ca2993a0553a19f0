#pragma once

#include "core/store/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The weighings a station keeps for the site's webhooks, and what the sender
// has done with them. Three files per station in the data folder:
//
//   webhooki_<host>.txt           the station appends each body (its outbox)
//   webhooki_<host>.wyslane.txt   the sender's progress, per address
//   webhooki_<host>.odlozone.txt  bodies an address refused for good, each
//                                 after a comment with the time, the address
//                                 and the answer
//
// The outbox, after its first line "#webhooki<TAB>1":
//   <id><TAB><body><TAB><check>
// The progress file, after "#webhooki_wyslane<TAB>1":
//   +<TAB><address><TAB><id><TAB><check>     the address took it (2xx)
//   -<TAB><address><TAB><id><TAB><check>     the address refused it; set aside
//
// Fields keep the bytes from space to "~" as they are and write any other
// byte, and "%", as %XX: a line is plain ASCII, a JSON body stays readable.
// The check is 8 hex digits of the SHA-1 of the line before it, so a line a
// crash cut short is never taken for a shorter body. Lines that fail it are
// skipped (and counted); "#" starts a comment.
//
// Only the station appends to its outbox, inside the operation that stores
// the weighing; only the sender writes the other two, and writes the outbox
// anew, under the lock, without the weighings every address has taken. The
// outbox is read and written anew only under the lock, after an operation a
// dead station left unfinished is undone: a body is seen only once its
// weighing is committed.
struct WebhookItem
{
    QString id; // unique across stations and runs: the X-Waga-Delivery header
    QByteArray body;
    bool operator==(const WebhookItem &) const = default;
};

class WebhookOutbox
{
public:
    WebhookOutbox(const QString &data_dir, const QString &host);
    // For an outbox found in the folder by its path.
    static WebhookOutbox at(const QString &outbox_path);
    // Every station's outbox in the folder.
    static QStringList outboxes_in(const QString &data_dir);

    QString path() const { return path_; }
    QString progress_path() const { return progress_path_; }
    QString set_aside_path() const { return set_aside_path_; }

    // The station: one more body, on disk before it returns.
    Result append(const WebhookItem &item) const;
    // The same inside a data operation that the caller holds (the
    // weighing's own): the line is written with it, or not at all.
    Result stage(const WebhookItem &item) const;

    // The bodies in the file's order, without reading anything twice.
    Result read(QList<WebhookItem> *items, int *unreadable = nullptr) const;
    // Per address, the ids it took or refused.
    Result read_progress(QHash<QString, QSet<QString>> *done) const;

    // The sender: the address took the body. Not synced: sync() now and
    // then; a mark a power cut loses only sends the body once more.
    Result mark_delivered(const QString &url, const QString &id) const;
    Result sync() const;
    // The address refused it: kept with its answer, then marked.
    Result set_aside(const QString &url, const WebhookItem &item, const QString &answer) const;
    // Writes the outbox and the progress anew without the bodies that every
    // one of `urls` has taken or refused. Returns how many remain.
    Result compact(const QStringList &urls) const;

    // How long a change waits for another station's change of the folder.
    static constexpr int kLockWaitMs = 1000;

private:
    WebhookOutbox(const QString &data_dir, const QString &path, const QString &stem);

    QString data_dir_;
    QString path_;
    QString progress_path_;
    QString set_aside_path_;
};

// A host name as it stands in the outbox's name: letters, digits, "_" and "-".
QString webhook_host_stem(const QString &host);
