/*
 * Reads the key=value file into a RemoteConfig and builds the ODBC connection string from it.
 * remote_config_read reports Missing when there is no file. It reports Damaged, with the path and
 * the line number of the first bad line, for any error, and Loaded only once Server, Database, Uid
 * and Pwd have all appeared. `*config` is written only on Loaded. attribute_value quotes each
 * value before it goes into the connection string.
 */
#include "core/remotelog/remote_config.h"

#include "core/store/text_file.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Examples: "abc" stays "abc"; "a;b" becomes "{a;b}"; "x}y" becomes "{x}}y}"; " pw" becomes "{
// pw}". Only the closing brace is doubled.
QString attribute_value(const QString &v)
{
    const bool special = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) ||
                         v.contains(QLatin1Char('}')) || v.contains(QLatin1Char('=')) ||
                         v != v.trimmed();
    if (!special)
        return v;
    QString braced = v;
    braced.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

} // namespace

bool remote_site_name_valid(const QString &site)
{
    // The pattern is anchored and ASCII only, so an empty name or a 51-character name fails.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,50}$"));
    return plain.match(site).hasMatch();
}

RemoteConfigStatus remote_config_read(const QString &path, RemoteConfig *config, QString *error)
{
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.status == Result::Missing)
        return RemoteConfigStatus::Missing;
    auto damaged = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return RemoteConfigStatus::Damaged;
    };
    if (read.status != Result::Done)
        return damaged(read.error.detail);
    RemoteConfig c;
    bool seen_server = false, seen_database = false, seen_uid = false, seen_pwd = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        // Line numbers in the messages start at 1.
        const QString where = QStringLiteral("line %1").arg(i + 1);
        // A comment mark counts only in the first column: " ;x" is not a comment and must hold a
        // "=".
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // This rejects a line with no "=" (-1) as well as one that starts with "=" (0), which has
        // an empty key.
        if (eq <= 0)
            return damaged(where + QStringLiteral(": no key=value"));
        const QString key = line.left(eq).trimmed();
        // Everything after the first "=" is the value, so "Pwd=a=b" gives "a=b".
        const QString value = line.mid(eq + 1);
        // A tab is below 0x20 as well, so a value holding a tab is rejected.
        for (QChar ch : value)
            if (ch.unicode() < 0x20)
                return damaged(where + QStringLiteral(": a control character in the value"));
        // A key that repeats is not an error: its last line wins.
        if (key == QLatin1String("Server")) {
            c.server = value.trimmed();
            seen_server = true;
        } else if (key == QLatin1String("Database")) {
            c.database = value.trimmed();
            seen_database = true;
        } else if (key == QLatin1String("Uid")) {
            c.uid = value.trimmed();
            seen_uid = true;
        } else if (key == QLatin1String("Pwd")) {
            c.pwd = value; // blanks may be part of a password
            seen_pwd = true;
        } else if (key == QLatin1String("Port")) {
            bool ok = false;
            c.port = value.trimmed().toInt(&ok);
            // The value "0" is rejected here, while a file with no Port line leaves the field at 0
            // ("not given").
            if (!ok || c.port < 1 || c.port > 65535)
                return damaged(where + QStringLiteral(": Port is not a port number"));
        } else if (key == QLatin1String("Site")) {
            c.site = value.trimmed();
            if (!remote_site_name_valid(c.site))
                return damaged(where + QStringLiteral(": Site may hold only letters A-Z, digits "
                                                      "and _ (at most 50): it names the tables"));
        } else {
            return damaged(where + QStringLiteral(": unknown key ") + key);
        }
    }
    // Server must also be non-empty, but Database, Uid and Pwd only have to appear and may be
    // empty.
    if (!seen_server || c.server.isEmpty())
        return damaged(QStringLiteral("Server is missing"));
    if (!seen_database || !seen_uid || !seen_pwd)
        return damaged(QStringLiteral("Database, Uid and Pwd are all needed"));
    *config = c;
    return RemoteConfigStatus::Loaded;
}

QString remote_connection_string(const RemoteConfig &c)
{
    // The three time-out attributes are fixed at 5 seconds in the text and do not depend on the
    // configuration.
    QString s = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};Server=%1;Database=%2;Uid=%3;"
                               "Pwd=%4;Connection Timeout=5;LockTimeOut=5;"
                               "default command timeout=5;")
                    .arg(attribute_value(c.server), attribute_value(c.database),
                         attribute_value(c.uid), attribute_value(c.pwd));
    // A port of 0 means none was given, so the driver's default is used.
    if (c.port > 0)
        s += QStringLiteral("Port=%1;").arg(c.port);
    return s;
}
