#pragma once

#include "core/remotelog/odbc_connection.h"
#include "core/store/record.h"

#include <QDate>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class ApiServer;
class Clock;

// The weighing rows that the sites send to the remote log's database, one
// table QX_LOG_WEIGHT_<SITE> for each site, read for `waga serve --remote`:
// the database selects the rows of a range of days, so it carries the growth
// of many sites and years, and the report's own filter does the rest.
class RemoteWeighings
{
public:
    explicit RemoteWeighings(QString connection_string, int timeout_s = 10);

    // The sites that have a weighing table, in name order.
    bool sites(QStringList *sites, QString *error);
    // The rows of one site whose second weighing falls into the days, in
    // the order the server stored them, as weighing records (the fields the
    // rows carry; the rest empty, optional numbers not given).
    bool weighings(const QString &site, const QDate &from, const QDate &to,
                   QList<w_record> *records, QString *error);

private:
    bool connected(QString *error);

    QString connection_string_;
    int timeout_s_;
    // Answers are made on several threads; the one connection serves one
    // query at a time.
    QMutex mutex_;
    OdbcConnection db_;
};

// GET /api/v1/sites and /api/v1/weighings (and .csv) over the remote rows:
// the report's filters, `site` as a field of each weighing and as a filter.
void add_remote_routes(ApiServer &server, RemoteWeighings *remote, const Clock *clock);
