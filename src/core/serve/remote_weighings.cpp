/*
 * Reads weighing rows from the remote database, where each site has its own table, over one ODBC
 * connection and serves them through the API's sites and weighings routes. RemoteWeighings finds
 * the site tables by their prefix and fetches one site's rows for a range of days. Both run under
 * mutex_ because request threads share the one connection. remote_list reads the query and fetches
 * each chosen site's rows. It passes them through report_of_records for filtering and sums, then
 * returns either one CSV with a leading site column or one JSON page across all sites with
 * combined totals.
 */
#include "core/serve/remote_weighings.h"

#include "core/remotelog/remote_config.h"
#include "core/report/report.h"
#include "core/report/report_csv.h"
#include "core/serve/api_server.h"
#include "core/serve/api_table.h"
#include "core/serve/weighings_api.h"
#include "core/station/clock.h"
#include "core/store/texts.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

using Status = QHttpServerResponse::StatusCode;

const QString kPrefix = QStringLiteral("QX_LOG_WEIGHT_");

// The rows keep times as sent: "2026-12-08, 10.20.05", which sorts as text.
QString day_start(const QDate &d)
{
    // The range is inclusive: from 00.00.00 on the first day to 23.59.59 on the last, compared
    // with TIME2 as text.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(", 00.00.00");
}

QString day_end(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(", 23.59.59");
}

// The masses of the rows have 2 decimals.
constexpr int kRemoteDecimals = 2;

} // namespace

RemoteWeighings::RemoteWeighings(QString connection_string, int timeout_s)
    : connection_string_(std::move(connection_string)), timeout_s_(timeout_s)
{
}

bool RemoteWeighings::connected(QString *error)
{
    // An open connection is reused; only a missing one is opened, with the stored string and
    // timeout.
    return db_.connected() || db_.connect(connection_string_, timeout_s_, error);
}

bool RemoteWeighings::sites(QStringList *sites, QString *error)
{
    QMutexLocker lock(&mutex_);
    sites->clear();
    if (!connected(error))
        return false;
    QList<QStringList> rows;
    const SqlStatement statement{
        QStringLiteral("select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = "
                       "database() and TABLE_NAME like ? order by TABLE_NAME"),
        {SqlValue::of_text(QStringLiteral("QX\\_LOG\\_WEIGHT\\_%"))}};
    if (!db_.query(statement, &rows, error))
        return false;
    for (const QStringList &row : rows) {
        // The prefix is cut off each table name. Names that fail remote_site_name_valid are left
        // out, so only valid names are listed.
        const QString site = row.value(0).mid(kPrefix.size());
        if (remote_site_name_valid(site))
            sites->append(site);
    }
    return true;
}

bool RemoteWeighings::weighings(const QString &site, const QDate &from, const QDate &to,
                                QList<w_record> *records, QString *error)
{
    QMutexLocker lock(&mutex_);
    records->clear();
    // The site is formatted into the SQL text as part of the table name instead of being bound, so
    // it is checked before any query.
    if (!remote_site_name_valid(site)) {
        *error = QStringLiteral("'%1' is not a site's name").arg(site);
        return false;
    }
    if (!connected(error))
        return false;
    QList<QStringList> rows;
    const SqlStatement statement{
        QStringLiteral("select WEIGHT_DOC,REGISTRY,WEIGHT_TYPE,TIME1,TIME2,WEIGHT1,WEIGHT2,"
                       "WEIGHT_NET,DRIVER,CLIENT_CODE,CLIENT_NAME,MATERIAL_CODE,MATERIAL_NAME,"
                       "USER,INFO from %1%2 where TIME2 >= ? and TIME2 <= ? order by ID")
            .arg(kPrefix, site),
        {SqlValue::of_text(day_start(from)), SqlValue::of_text(day_end(to))}};
    if (!db_.query(statement, &rows, error))
        return false;
    records->reserve(rows.size());
    for (const QStringList &row : rows) {
        // Rows that do not have exactly the fifteen selected columns are skipped.
        if (row.size() != 15)
            continue;
        w_record r;
        r.weight_doc = row[0];
        r.registry = row[1];
        r.weight_type = row[2].toInt();
        // The time is read by the positions of its digits, whatever stands
        // between them.
        if (!parse_datetime(row[3], &r.time_in) || !parse_datetime(row[4], &r.time_out)) {
            *error = QStringLiteral("a row of %1%2 (document %3) has a time that cannot be read")
                         .arg(kPrefix, site, row[0]);
            return false;
        }
        r.weight_in = row[5].toDouble();
        r.weight_out = row[6].toDouble();
        r.weight_net = row[7].toDouble();
        r.driver = row[8];
        r.client_code = row[9];
        r.client_name = row[10];
        r.material_code = row[11];
        r.material_name = row[12];
        r.operator_name = row[13];
        r.info = row[14];
        records->append(r);
    }
    return true;
}

namespace {

QHttpServerResponse remote_sites(RemoteWeighings *remote)
{
    QStringList sites;
    QString error;
    if (!remote->sites(&sites, &error))
        return json_error(Status::ServiceUnavailable, error);
    return json_response(QJsonObject{{QStringLiteral("sites"), QJsonArray::fromStringList(sites)}});
}

QHttpServerResponse remote_list(RemoteWeighings *remote, const Clock *clock,
                                const ApiRequest &request, bool csv)
{
    QueryParams params(request.query);
    // Reading site here marks it as a parameter this route knows.
    const QString wanted = params.text(QStringLiteral("site"));
    WeighingsQuery query;
    query.csv = csv;
    if (!read_weighings_query(params, clock->now().date(), &query))
        return json_error(Status::BadRequest, query.error);
    QStringList sites;
    QString error;
    // The site list is read even when one site is wanted, so an unknown name is refused with 400
    // before any table is queried.
    if (!remote->sites(&sites, &error))
        return json_error(Status::ServiceUnavailable, error);
    if (!wanted.isEmpty()) {
        if (!sites.contains(wanted))
            return json_error(Status::BadRequest,
                              QStringLiteral("parameter 'site': no site '%1'").arg(wanted));
        // From here sites and reports share indexes: sites[s] names the site of reports[s].
        sites = QStringList{wanted};
    }
    // One report a site, through the report's own filter and sums.
    QList<Report> reports;
    // all carries only the decimals and the summed totals, for report_totals_json; its rows stay
    // empty.
    Report all;
    all.decimals = kRemoteDecimals;
    for (const QString &site : std::as_const(sites)) {
        QList<w_record> records;
        if (!remote->weighings(site, query.filter.from, query.filter.to, &records, &error))
            return json_error(Status::ServiceUnavailable, error);
        reports.append(report_of_records(records, query.filter, kRemoteDecimals));
        const ReportTotals &t = reports.last().totals;
        all.totals.weight_in += t.weight_in;
        all.totals.weight_out += t.weight_out;
        all.totals.weight_dirty += t.weight_dirty;
        all.totals.weight_net += t.weight_net;
        all.totals.total_gross += t.total_gross;
    }
    // count is the number of rows left after the filter, across all sites, and paging does not
    // change it.
    qsizetype count = 0;
    for (const Report &r : std::as_const(reports))
        count += r.rows.size();

    if (query.csv) {
        // The report's columns after the site's.
        ReportWords words;
        words.columns = report_column_captions();
        QList<QStringList> cells;
        for (qsizetype s = 0; s < reports.size(); ++s) {
            for (int row = 0; row < reports[s].rows.size(); ++row)
                cells.append(QStringList{sites[s]} + report_row_cells(reports[s], words, row));
        }
        return csv_response(csv_bytes(QStringList{QStringLiteral("Site")} + words.columns, cells));
    }
    QJsonArray page;
    // at counts rows across sites in order, and only rows with first <= at < end enter the page.
    // With offset 100 and limit 50 over sites of 80 and 120 rows, the page holds rows 20 to 69 of
    // the second site. The outer loop stops once at reaches end.
    qsizetype at = 0;
    const qsizetype first = query.page.offset;
    const qsizetype end = first + query.page.limit;
    for (qsizetype s = 0; s < reports.size() && at < end; ++s) {
        for (const ReportRow &row : reports[s].rows) {
            if (at >= first && at < end) {
                QJsonObject item = weighing_row_json(row, kRemoteDecimals);
                // A row of the database is no weighing of this server's folder.
                item.remove(QStringLiteral("id"));
                item.insert(QStringLiteral("site"), sites[s]);
                page.append(item);
            }
            ++at;
        }
    }
    QJsonObject totals = report_totals_json(all);
    // The filtered row count appears both inside totals and as total_count.
    totals.insert(QStringLiteral("count"), qint64(count));
    return json_response(QJsonObject{
        {QStringLiteral("from"), query.filter.from.toString(Qt::ISODate)},
        {QStringLiteral("to"), query.filter.to.toString(Qt::ISODate)},
        {QStringLiteral("sites"), QJsonArray::fromStringList(sites)},
        {QStringLiteral("total_count"), qint64(count)},
        {QStringLiteral("offset"), query.page.offset},
        {QStringLiteral("limit"), query.page.limit},
        {QStringLiteral("totals"), totals},
        {QStringLiteral("weighings"), page},
    });
}

} // namespace

void add_remote_routes(ApiServer &server, RemoteWeighings *remote, const Clock *clock)
{
    using Method = QHttpServerRequest::Method;
    server.add_route(Method::Get, QStringLiteral("/api/v1/sites"),
                     [remote](const ApiRequest &) { return remote_sites(remote); });
    // Both list routes share remote_list and differ only in its csv argument.
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings"),
                     [remote, clock](const ApiRequest &r) {
                         return with_entity_tag(r, remote_list(remote, clock, r, false));
                     });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings.csv"),
                     [remote, clock](const ApiRequest &r) {
                         return with_entity_tag(r, remote_list(remote, clock, r, true));
                     });
}
