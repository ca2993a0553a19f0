#pragma once

#include "core/store/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The weighing rows this station has not yet seen confirmed by the remote
// database: `zdalny_log_<host>.txt` in the data folder, one row a line, the
// oldest first. Each station keeps its own file (stations sharing the folder
// never deliver each other's rows, so none is sent twice) and only ever
// appends to it or removes a delivered row, under the data-folder lock.
//
// A line is the row's id and its 15 values, tab-separated; every value is
// its UTF-8 bytes percent-encoded, so the line is plain ASCII whatever the
// texts hold (tabs, line ends, NUL, characters outside Windows-1250).
struct OutboxRow
{
    QString id; // unique within the station: time of the weighing and a sequence number
    QStringList values;
    bool operator==(const OutboxRow &) const = default;
};

QString outbox_line(const OutboxRow &row);
bool parse_outbox_line(const QString &line, OutboxRow *row);

class RemoteOutbox
{
public:
    RemoteOutbox(const QString &data_dir, const QString &host);

    QString path() const { return path_; }

    Result append(const OutboxRow &row);
    // The rows in the file's order. Lines that cannot be read stay in the
    // file for a person to look at; `unreadable` counts them.
    Result read(QList<OutboxRow> *rows, int *unreadable = nullptr) const;
    Result remove(const QString &id);

    // How long an outbox change waits for another station's change of the
    // folder: it runs on the user-interface thread.
    static constexpr int kLockWaitMs = 1000;

private:
    QString data_dir_;
    QString path_;
};
