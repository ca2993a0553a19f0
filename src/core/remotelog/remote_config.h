#pragma once

#include <QString>

// Where the remote log's database server is: the file `zdalny_log.ini` of the
// data folder, key=value lines (Windows-1250, CR LF):
//
//   Server=db.example.com
//   Database=waga_log
//   Uid=waga
//   Pwd=Wg7-kL2!pQ9.z
//   Port=3306            (optional; the driver's default port when absent)
//   Site=GDANSK1         (optional; NORDKLIENT when absent)
//
// The site's name ends the names of its tables (QX_LOG_WEIGHT_<Site>) and
// marks its rows in the shared ones, so sites that share a database each
// write and read their own.
//
// Lines starting with ";" or "#" and empty lines are comments. Without the
// file the remote log is off.
struct RemoteConfig
{
    QString server;
    QString database;
    QString uid;
    QString pwd;
    int port = 0; // 0: not given
    QString site = default_site();

    static QString default_site() { return QStringLiteral("NORDKLIENT"); }
    static QString file_name() { return QStringLiteral("zdalny_log.ini"); }
    bool operator==(const RemoteConfig &) const = default;
};

enum class RemoteConfigStatus
{
    Loaded,
    Missing, // no file: the remote log is off
    Damaged, // the file cannot be used; `error` says which line and why
};

// A name that may end a table's name, where no value can be bound: letters
// A-Z, digits and "_", at most 50.
bool remote_site_name_valid(const QString &site);

RemoteConfigStatus remote_config_read(const QString &path, RemoteConfig *config, QString *error);

// The connection string: the attributes the remote side expects, in their
// order, each ended by ";". A value holding ";", "{", "}" or "=" or blanks at
// its ends is wrapped in braces. The port, when given, comes last.
QString remote_connection_string(const RemoteConfig &config);
