#pragma once

#include "core/report/report.h"
#include "core/serve/api_table.h"
#include "core/serve/serve_data.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class ApiServer;

// GET /api/v1/weighings (and .csv): the report's list for its filters, a
// page of it and its totals; GET /api/v1/weighings/{id} and what belongs
// to one weighing.
void add_weighing_routes(ApiServer &server, const ServeData &serve);

// A listed weighing's id in the API: its monthly file's key (second time,
// number, registration, first time), opaque to the client.
QString weighing_id(const QString &weight_doc, const QString &registry, const QDateTime &time_in,
                    const QDateTime &time_out);
// The first day of the month whose monthly file holds the weighing `id`
// names; invalid when it is no weighing id.
QDate weighing_id_month(const QString &id);

// The report's filters, the page and the format of a list request, with the
// filter's texts as the report window holds them.
struct WeighingsQuery
{
    ReportFilter filter;
    Page page;
    bool csv = false;
    QString error; // for the 400 answer, naming the parameter
};
// The longest range one list request covers, in months (counting the months
// of both ends whole); a longer one is refused with 400.
constexpr int kMostMonths = 120;

// `today` is the default day. The caller may read parameters of its own
// from `params` before; false with `error` set when one is wrong.
bool read_weighings_query(QueryParams &params, const QDate &today, WeighingsQuery *query);

// A listed weighing (the fields the report reads) and the report's totals.
QJsonObject weighing_row_json(const ReportRow &row, int decimals);
QJsonObject report_totals_json(const Report &report);
