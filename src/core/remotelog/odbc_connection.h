#pragma once

#include "core/remotelog/remote_statements.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One connection of the ODBC driver manager (unixODBC), used by one thread.
// Connects with the ANSI SQLDriverConnect: the string goes to the driver as
// it stands, attribute names with blanks included, followed by the driver's
// own time-out keys. Statements are prepared once per SQL text and their
// values bound as parameters.
//
// How long anything may take, for a time-out of T seconds: the server gives
// up a lock wait after T - 2 s and any statement after T - 1.5 s, and says
// so; the driver gives up a connect, or a read or write the server does not
// answer, after T - 1 s; what the driver cannot bound (a host name's lookup)
// the caller bounds at T (see OdbcLink).
class OdbcConnection
{
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    // `timeout_s` bounds the login and, later, every statement.
    bool connect(const QString &connection_string, int timeout_s, QString *error);
    void disconnect();
    bool connected() const { return dbc_ != nullptr; }

    // Runs a statement that gives no rows. `affected`: rows the server
    // changed. A failure leaves the connection closed: the next call
    // connects afresh rather than reuse a link in an unknown state.
    bool execute(const SqlStatement &statement, QString *error, qint64 *affected = nullptr);
    // Runs a select; each row's columns as texts, a SQL NULL as a null QString.
    bool query(const SqlStatement &statement, QList<QStringList> *rows, QString *error);
    // A statement without values sent as its text, not prepared: the
    // transaction's own statements ("start transaction", "commit").
    bool execute_text(const QString &sql, QString *error);

    // The SQLSTATE of the last failure ("22001", "08S01"); empty when the
    // failure came from no driver (not connected).
    QString state() const { return state_; }

private:
    void *prepared(const QString &sql, QString *error);
    QString diagnostics(short type, void *handle, const char *what);
    bool run(const SqlStatement &statement, void **stmt, QString *error);

    void *env_ = nullptr;
    void *dbc_ = nullptr;
    QString state_;
    QHash<QString, void *> statements_;
};
