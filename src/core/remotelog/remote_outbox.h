#pragma once

#include "core/store/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The weighing rows this station has not yet seen confirmed by the remote
// database: `zdalny_log_<host>.txt` in the data folder. Each station keeps
// its own file (stations sharing the folder never deliver each other's rows,
// so none is sent twice).
//
// The file is only ever appended to while the program runs, so a delivered
// row costs one short line, not a rewrite of the file:
//
//   #zdalny_log<TAB>2                         the first line
//   <id><TAB><15 values><TAB><check>          a row to deliver
//   +<TAB><id><TAB><check>                    the row was delivered
//   -<TAB><id><TAB><check>                    the row was set aside
//
// Every field is its UTF-8 bytes percent-encoded, so a line is plain ASCII
// whatever the texts hold (tabs, line ends, NUL, characters outside
// Windows-1250). The check is 8 hex digits of the SHA-1 of the line before
// it: a line cut short by a crash never passes for a row with a cut text.
// A row line that follows a mark of its id waits again (rows put back from
// the set-aside file). Lines starting with "#" are comments.
//
// At each start, and now and then while nothing waits, the file is written
// anew under the data-folder lock with only the rows that still wait. A file
// of the earlier form (no first line, rows without a check, delivered rows
// removed by rewriting) is read as it is and written anew in this form.
//
// Rows the server refused for their data, and lines that cannot be read, go
// to `zdalny_log_<host>_odlozone.txt` beside it, each row after a comment
// line with the time and the reason: the row lines are in the form above,
// so the file can be appended to the outbox to send them again.
struct OutboxRow
{
    QString id; // unique within the station: time of the weighing and a sequence number
    QStringList values;
    bool operator==(const OutboxRow &) const = default;
};

QString outbox_line(const OutboxRow &row);

class RemoteOutbox
{
public:
    RemoteOutbox(const QString &data_dir, const QString &host);
    // An outbox of the same form for other rows: `<stem>_<host>.txt`, first
    // line "#<stem><TAB>2", rows of `values` values. `legacy` also reads rows
    // of the remote log's earlier form (without a check).
    RemoteOutbox(const QString &data_dir, const QString &host, const QString &stem, int values,
                 bool legacy = false);

    QString path() const { return path_; }
    QString set_aside_path() const { return set_aside_path_; }
    QString host() const { return host_; }

    // A new row, on disk before it returns. The appends of rows and the
    // rewrites hold the data-folder lock, which also keeps the
    // user-interface thread's appends and the worker's rewrites apart.
    Result append(const OutboxRow &row);
    // The rows that wait, in the file's order; the file is not changed.
    // `unreadable` counts the lines that cannot be read.
    Result read(QList<OutboxRow> *rows, int *unreadable = nullptr) const;
    // What the start does: the rows that wait, with lines that cannot be
    // read set aside (`set_aside_now` counts them) and the file written anew
    // with the waiting rows only.
    Result recover(QList<OutboxRow> *rows, int *set_aside_now = nullptr);
    // The row was delivered. Not synced: sync() after a batch. A mark lost
    // to a power cut sends the row again, which the server then recognises.
    Result mark_delivered(const QStringList &ids);
    Result sync();
    // Moves a row to the set-aside file with the server's words; synced.
    Result set_aside(const OutboxRow &row, const QString &words);
    // Writes the file anew with the rows that still wait.
    Result compact();
    // Rows in the set-aside file.
    int set_aside_count() const;

    // How long an outbox change waits for another station's change of the
    // folder: it runs on the user-interface thread.
    static constexpr int kLockWaitMs = 1000;

private:
    Result rewrite(QList<OutboxRow> *rows, int *set_aside_now);
    Result append_set_aside(const QStringList &lines);

    QString data_dir_;
    QString host_;
    QString path_;
    QString set_aside_path_;
    QString header_;
    QString operation_;
    int values_ = 15;
    bool legacy_ = true;
};
