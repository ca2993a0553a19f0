#pragma once

// The MariaDB server of the remote-log tests and benchmark, started (or
// found running) by scripts/mariadb.sh, with its users and tables from
// scripts/remote-log-schema.sql.

#include "core/remotelog/odbc_connection.h"
#include "core/remotelog/remote_config.h"
#include "core/store/text_file.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace remote_server {

inline int port()
{
    const int p = qEnvironmentVariableIntValue("WAGA_MARIADB_PORT");
    return p > 0 ? p : 33061;
}

// Empty when the server runs; the script's words otherwise.
inline QString ensure_running()
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"),
                 {qEnvironmentVariable("WAGA_SOURCE_DIR") + QStringLiteral("/scripts/mariadb.sh")});
    if (!script.waitForFinished(120000) || script.exitCode() != 0)
        return QString::fromUtf8(script.readAll()) + script.errorString();
    return {};
}

// The station's account; `via_port` is the server's or a proxy's.
inline RemoteConfig station_config(int via_port)
{
    RemoteConfig c;
    c.server = QStringLiteral("127.0.0.1");
    c.database = QStringLiteral("waga_log");
    c.uid = QStringLiteral("waga");
    c.pwd = QStringLiteral("Wg7-kL2!pQ9.z");
    c.port = via_port;
    return c;
}

inline RemoteConfig admin_config()
{
    RemoteConfig c = station_config(port());
    c.uid = QStringLiteral("waga_admin");
    c.pwd = QStringLiteral("Adm1n-Pw.2026");
    return c;
}

inline Result write_config(const QString &path, const RemoteConfig &c)
{
    QStringList lines{QStringLiteral("Server=") + c.server,
                      QStringLiteral("Database=") + c.database, QStringLiteral("Uid=") + c.uid,
                      QStringLiteral("Pwd=") + c.pwd};
    if (c.port > 0)
        lines << QStringLiteral("Port=%1").arg(c.port);
    if (c.site != RemoteConfig::default_site())
        lines << QStringLiteral("Site=") + c.site;
    return write_lines(path, lines);
}

// Empties the log tables and puts the site's configuration and current-weight
// rows back to their start.
inline bool reset_tables(OdbcConnection &admin, QString *error)
{
    for (const char *sql :
         {"truncate table QX_LOG_EVENT_NORDKLIENT", "truncate table QX_LOG_WEIGHT_NORDKLIENT",
          "truncate table WAGA_WEIGHT_SENT", "update QX_CONFIG set log_current_weight = 0",
          "update QX_CURRENT_WEIGHT set WEIGHT = '', "
          "NUM_OF_WRITE = 0",
          "set global sql_mode = default"})
        if (!admin.execute({QString::fromLatin1(sql), {}}, error))
            return false;
    return true;
}

} // namespace remote_server
