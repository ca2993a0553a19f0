/*
 * Builds the statements that store and read journal heads in WAGA_JOURNAL_HEAD, and fetches a
 * site's sent heads over ODBC. The connection comes from the remote log settings in the data
 * folder. Every value is a bound text parameter, never spliced into the SQL.
 */
#include "core/remotelog/journal_anchor.h"

#include "core/remotelog/odbc_connection.h"
#include "core/remotelog/remote_config.h"
#include "core/store/file_io.h"
#include "core/store/weighing_journal.h"

#include <QDir>

SqlStatement journal_head_statement(const QString &site, const SentHead &head)
{
    return {QStringLiteral("INSERT INTO WAGA_JOURNAL_HEAD (SITE, STATION, FILE, CHAIN) "
                           "VALUES (?, ?, ?, ?)"),
            {SqlValue::of_text(site), SqlValue::of_text(head.station), SqlValue::of_text(head.file),
             SqlValue::of_text(head.chain)}};
}

std::optional<SqlStatement> journal_head_statement(const QString &site, const QString &data_dir)
{
    // The station is this host's name. current_head is asked with the full name, while the row
    // stores its station_file_part form.
    const QString station = file_io::host_name();
    QString file;
    QByteArray chain;
    if (!weighing_journal::current_head(data_dir, station, &file, &chain))
        return std::nullopt;
    return journal_head_statement(
        site, {weighing_journal::station_file_part(station), file, QString::fromLatin1(chain)});
}

SqlStatement journal_heads_select_statement(const QString &site)
{
    // Heads come back in ID order.
    return {QStringLiteral("SELECT STATION, FILE, CHAIN FROM WAGA_JOURNAL_HEAD WHERE SITE = ? "
                           "ORDER BY ID"),
            {SqlValue::of_text(site)}};
}

bool fetch_sent_heads(const QString &data_dir, QList<SentHead> *heads, QString *error,
                      int timeout_s)
{
    RemoteConfig config;
    const QString ini = QDir(data_dir).filePath(RemoteConfig::file_name());
    // A damaged file leaves its reason in error through remote_config_read; only a missing file
    // needs a message here.
    switch (remote_config_read(ini, &config, error)) {
    case RemoteConfigStatus::Loaded:
        break;
    case RemoteConfigStatus::Missing:
        *error = QStringLiteral("brak pliku %1").arg(ini);
        return false;
    case RemoteConfigStatus::Damaged:
        return false;
    }
    OdbcConnection connection;
    // timeout_s bounds the connect and the statements, since the connection derives its limits
    // from it.
    if (!connection.connect(remote_connection_string(config), timeout_s, error))
        return false;
    QList<QStringList> rows;
    if (!connection.query(journal_heads_select_statement(config.site), &rows, error))
        return false;
    // heads is cleared only after the query succeeds, so any failure leaves it as passed in.
    heads->clear();
    for (const QStringList &row : rows) {
        // A row without exactly three columns is skipped.
        if (row.size() == 3)
            heads->append({row[0], row[1], row[2]});
    }
    return true;
}
