/*
 * Loads the network settings from an INI-style text file into a NetSettings that starts from its
 * defaults. read_ini turns the lines into a table keyed "section/key" in lower case, and
 * net_settings_load copies only the known keys from it, keeping the default wherever a key is
 * absent, empty or, for the port, not a whole number.
 */
#include "core/settings/net_settings.h"

#include "core/store/text_file.h"

#include <QHash>

namespace {

// A small INI reader in the manner of the original: sections in brackets,
// key=value, names compared without regard to case, blanks around values
// dropped and one pair of enclosing double quotes removed.
QHash<QString, QString> read_ini(const QStringList &lines)
{
    QHash<QString, QString> values;
    QString section;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are lowered like keys, so "[Server]" and "[server]" fill the same
            // entries.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=", or one starting with it, has no key and is skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // Keys before any section header come out as "/key"; under "[Server]", the line
        // Server_Port = "2222" gives "server/server_port" mapped to 2222.
        const QString k = section + QLatin1Char('/') + key;
        if (!values.contains(k)) // the first occurrence wins, as in INI readers
            values.insert(k, value);
    }
    return values;
}

} // namespace

NetSettings net_settings_load(const QString &path, Result *read)
{
    NetSettings s;
    QStringList lines;
    const Result r = read_lines(path, &lines);
    // A missing file is reported to the caller as a successful read, so only a file that is there
    // but unreadable reports failure.
    if (read)
        *read = r.status == Result::Missing ? Result::done() : r;
    if (!r.ok())
        return s;
    s.file_present = true;
    const QHash<QString, QString> ini = read_ini(lines);
    auto text = [&](const char *key, QString *out) {
        const auto it = ini.constFind(QString::fromLatin1(key));
        // An empty value leaves the default, so "server_dir=" keeps the built-in folder.
        if (it != ini.constEnd() && !it->isEmpty())
            *out = *it;
    };
    text("server/server_dir", &s.server_dir);
    text("server/server_address", &s.server_address);
    text("client/client_address1", &s.client_address1);
    text("client/client_address2", &s.client_address2);
    text("client/client_address3", &s.client_address3);
    const auto port = ini.constFind(QStringLiteral("server/server_port"));
    if (port != ini.constEnd()) {
        bool ok = false;
        const int p = port->toInt(&ok);
        if (ok)
            s.server_port = p;
    }
    // The folder always ends in a backslash, whether it came from the file or from the default:
    // "\\host\share" becomes "\\host\share\".
    if (!s.server_dir.endsWith(QLatin1Char('\\')))
        s.server_dir += QLatin1Char('\\');
    return s;
}
