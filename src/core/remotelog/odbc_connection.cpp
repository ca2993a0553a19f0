#include "core/remotelog/odbc_connection.h"

#include "core/store/lazy_library.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace {

// unixODBC's driver manager, opened when a station first connects to its
// remote log.
// clang-format off
#define WAGA_ODBC_FUNCTIONS(X) \
    X(SQLAllocHandle) \
    X(SQLBindParameter) \
    X(SQLDisconnect) \
    X(SQLDriverConnect) \
    X(SQLExecDirect) \
    X(SQLExecute) \
    X(SQLFetch) \
    X(SQLFreeHandle) \
    X(SQLFreeStmt) \
    X(SQLGetData) \
    X(SQLGetDiagRec) \
    X(SQLNumResultCols) \
    X(SQLPrepare) \
    X(SQLRowCount) \
    X(SQLSetEnvAttr)
// clang-format on

struct OdbcApi
{
    WAGA_ODBC_FUNCTIONS(WAGA_API_MEMBER)
};

const LoadedApi<OdbcApi> &odbc_library()
{
    static const LoadedApi<OdbcApi> loaded =
        load_api<OdbcApi>(WAGA_SONAME_ODBC, [](LazyLibrary &library, OdbcApi &api) {
            return true WAGA_ODBC_FUNCTIONS(WAGA_API_RESOLVE);
        });
    return loaded;
}

// Every call but connect()'s first comes after it has found the library.
const OdbcApi &odbc()
{
    return *odbc_library().api();
}

// The limits of the class comment, for a time-out of `timeout_s`.
int server_limit_s(int timeout_s)
{
    return qMax(1, timeout_s - 2);
}

int driver_limit_s(int timeout_s)
{
    return qMax(1, timeout_s - 1);
}

// unixODBC's SQLWCHAR is UTF-16, as QString's units are.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

} // namespace

QString OdbcConnection::diagnostics(short type, void *handle, const char *what)
{
    QString text = QString::fromLatin1(what);
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    state_.clear();
    for (SQLSMALLINT i = 1; i <= 3; ++i) {
        if (!SQL_SUCCEEDED(odbc().SQLGetDiagRec(type, handle, i, state, &native, message,
                                                sizeof message, &length)))
            break;
        const QString code = QString::fromLatin1(reinterpret_cast<char *>(state));
        if (i == 1)
            state_ = code;
        text += QStringLiteral(": %1 %2").arg(code,
                                              QString::fromUtf8(reinterpret_cast<char *>(message)));
    }
    return text;
}

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection()
{
    disconnect();
    if (env_)
        odbc().SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OdbcConnection::connect(const QString &connection_string, int timeout_s, QString *error)
{
    disconnect();
    state_.clear();
    if (!odbc_library().api()) {
        *error = odbc_library().why;
        return false;
    }
    if (!env_) {
        if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = nullptr;
            *error = QStringLiteral("no ODBC environment");
            return false;
        }
        odbc().SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION,
                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc))) {
        *error = diagnostics(SQL_HANDLE_ENV, env_, "no ODBC connection");
        return false;
    }
    // The driver knows neither the string's own time-out attributes nor the
    // standard login and connection attributes: without its own keys a
    // server that accepts and never answers held the connect for minutes.
    // A read or write time-out ends a statement the server does not answer.
    const int driver_s = driver_limit_s(timeout_s);
    QByteArray text = (connection_string + QStringLiteral("CONN_TIMEOUT=%1;READ_TIMEOUT=%1;"
                                                          "WRITE_TIMEOUT=%1;")
                                               .arg(driver_s))
                          .toUtf8();
    const SQLRETURN r =
        odbc().SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                                SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        *error = diagnostics(SQL_HANDLE_DBC, dbc, "connect");
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return false;
    }
    dbc_ = dbc;
    // Texts are sent as UTF-8 bytes: the session must read them so, whatever
    // the server's default character set is. (The driver refuses SET NAMES.)
    // The server ends a wait for another session's lock, and any statement,
    // before the driver's read time-out would: it then says why, and the
    // link stays usable. The lock waits are MySQL's and MariaDB's;
    // max_statement_time is MariaDB's alone, so a server without it still
    // connects.
    const int server_s = server_limit_s(timeout_s);
    if (!execute({QStringLiteral("SET character_set_client = utf8mb4, character_set_connection = "
                                 "utf8mb4, innodb_lock_wait_timeout = %1, lock_wait_timeout = %1")
                      .arg(server_s),
                  {}},
                 error))
        return false;
    QString ignored;
    // Half a second beyond the lock waits, so that a lock wait is reported as one.
    execute_text(QStringLiteral("SET SESSION max_statement_time = %1.5").arg(server_s), &ignored);
    state_.clear();
    return true;
}

void OdbcConnection::disconnect()
{
    for (void *stmt : std::as_const(statements_))
        odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    statements_.clear();
    if (dbc_) {
        odbc().SQLDisconnect(dbc_);
        odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = nullptr;
    }
}

void *OdbcConnection::prepared(const QString &sql, QString *error)
{
    if (void *stmt = statements_.value(sql))
        return stmt;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        *error = diagnostics(SQL_HANDLE_DBC, dbc_, "statement");
        return nullptr;
    }
    QByteArray text = sql.toUtf8();
    if (!SQL_SUCCEEDED(odbc().SQLPrepare(stmt, reinterpret_cast<SQLCHAR *>(text.data()),
                                         SQLINTEGER(text.size())))) {
        *error = diagnostics(SQL_HANDLE_STMT, stmt, "prepare");
        odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return nullptr;
    }
    statements_.insert(sql, stmt);
    return stmt;
}

bool OdbcConnection::run(const SqlStatement &statement, void **stmt_out, QString *error)
{
    if (!dbc_) {
        state_.clear();
        *error = QStringLiteral("not connected");
        return false;
    }
    SQLHSTMT stmt = prepared(statement.sql, error);
    if (!stmt) {
        disconnect();
        return false;
    }
    // The buffers stay put until SQLExecute has read them.
    const qsizetype n = statement.values.size();
    std::vector<SQLINTEGER> integers(size_t(n), 0);
    std::vector<QByteArray> bytes;
    bytes.resize(size_t(n));
    std::vector<SQLLEN> lengths(size_t(n), 0);
    odbc().SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    for (qsizetype i = 0; i < n; ++i) {
        const SqlValue &v = statement.values[i];
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN r = SQL_ERROR;
        switch (v.kind) {
        case SqlValue::Integer:
            integers[size_t(i)] = v.integer;
            r = odbc().SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                                        0, &integers[size_t(i)], 0, nullptr);
            break;
        case SqlValue::Decimal:
            bytes[size_t(i)] = v.text.toLatin1();
            lengths[size_t(i)] = SQLLEN(bytes[size_t(i)].size());
            r = odbc().SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 20,
                                        2, bytes[size_t(i)].data(), lengths[size_t(i)],
                                        &lengths[size_t(i)]);
            break;
        case SqlValue::Text:
            // UTF-8 bytes with their length, so a NUL inside the text is sent
            // as it is; the session speaks utf8mb4 (see connect). The wide
            // form is not used: the driver's conversion of it adds a NUL to
            // some texts of 3-byte characters.
            bytes[size_t(i)] = v.text.toUtf8();
            lengths[size_t(i)] = SQLLEN(bytes[size_t(i)].size());
            r = odbc().SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                        SQLULEN(qMax<SQLLEN>(1, lengths[size_t(i)])), 0,
                                        bytes[size_t(i)].data(), lengths[size_t(i)],
                                        &lengths[size_t(i)]);
            break;
        }
        if (!SQL_SUCCEEDED(r)) {
            *error = diagnostics(SQL_HANDLE_STMT, stmt, "bind");
            disconnect();
            return false;
        }
    }
    const SQLRETURN r = odbc().SQLExecute(stmt);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        *error = diagnostics(SQL_HANDLE_STMT, stmt, "execute");
        disconnect();
        return false;
    }
    *stmt_out = stmt;
    return true;
}

bool OdbcConnection::execute(const SqlStatement &statement, QString *error, qint64 *affected)
{
    void *stmt = nullptr;
    if (!run(statement, &stmt, error))
        return false;
    SQLLEN rows = 0;
    odbc().SQLRowCount(stmt, &rows);
    odbc().SQLFreeStmt(stmt, SQL_CLOSE);
    if (affected)
        *affected = rows;
    return true;
}

bool OdbcConnection::execute_text(const QString &sql, QString *error)
{
    if (!dbc_) {
        state_.clear();
        *error = QStringLiteral("not connected");
        return false;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        *error = diagnostics(SQL_HANDLE_DBC, dbc_, "statement");
        return false;
    }
    QByteArray text = sql.toUtf8();
    const SQLRETURN r = odbc().SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(text.data()),
                                             SQLINTEGER(text.size()));
    const bool ok = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    if (!ok)
        *error = diagnostics(SQL_HANDLE_STMT, stmt, "execute");
    odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

bool OdbcConnection::query(const SqlStatement &statement, QList<QStringList> *rows, QString *error)
{
    void *stmt = nullptr;
    if (!run(statement, &stmt, error))
        return false;
    SQLSMALLINT columns = 0;
    odbc().SQLNumResultCols(stmt, &columns);
    rows->clear();
    SQLRETURN r;
    while (SQL_SUCCEEDED(r = odbc().SQLFetch(stmt))) {
        QStringList row;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            QString value;
            bool null = false;
            char16_t buffer[512];
            for (;;) {
                SQLLEN length = 0;
                const SQLRETURN g =
                    odbc().SQLGetData(stmt, c, SQL_C_WCHAR, buffer, sizeof buffer, &length);
                if (g == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(g)) {
                    *error = diagnostics(SQL_HANDLE_STMT, stmt, "read");
                    disconnect();
                    return false;
                }
                if (length == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                const qsizetype units = (length == SQL_NO_TOTAL || length >= SQLLEN(sizeof buffer))
                                            ? qsizetype(sizeof buffer / sizeof(char16_t)) - 1
                                            : qsizetype(length / SQLLEN(sizeof(char16_t)));
                value += QStringView(buffer, units);
                if (g == SQL_SUCCESS)
                    break;
            }
            row << (null ? QString() : value.isNull() ? QStringLiteral("") : value);
        }
        rows->append(row);
    }
    const bool failed = r != SQL_NO_DATA;
    if (failed)
        *error = diagnostics(SQL_HANDLE_STMT, stmt, "fetch");
    odbc().SQLFreeStmt(stmt, SQL_CLOSE);
    if (failed)
        disconnect();
    return !failed;
}
