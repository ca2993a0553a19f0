#pragma once

#include "core/remotelog/remote_statements.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One connection of the ODBC driver manager (unixODBC), used by one thread.
// Connects with the ANSI SQLDriverConnect: the string goes to the driver as
// it stands, attribute names with blanks included. Statements are prepared
// once per SQL text and their values bound as parameters.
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

private:
    void *prepared(const QString &sql, QString *error);
    bool run(const SqlStatement &statement, void **stmt, QString *error);

    void *env_ = nullptr;
    void *dbc_ = nullptr;
    int timeout_s_ = 5;
    QHash<QString, void *> statements_;
};
