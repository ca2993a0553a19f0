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

    static QString file_name() { return QStringLiteral("zdalny_log.ini"); }
    bool operator==(const RemoteConfig &) const = default;
};

enum class RemoteConfigStatus
{
    Loaded,
    Missing, // no file: the remote log is off
    Damaged, // the file cannot be used; `error` says which line and why
};

RemoteConfigStatus remote_config_read(const QString &path, RemoteConfig *config, QString *error);

// The connection string: the attributes the remote side expects, in their
// order, each ended by ";". A value holding ";", "{", "}" or "=" or blanks at
// its ends is wrapped in braces. The port, when given, comes last.
QString remote_connection_string(const RemoteConfig &config);
