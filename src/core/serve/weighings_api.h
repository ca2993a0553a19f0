#pragma once

#include "core/report/report.h"
#include "core/store/data_folder.h"

#include <QJsonObject>
#include <QString>

class ApiServer;
class Clock;
class ReportMonthCache;

// What the routes of `waga serve` read: the data folder (never written), the
// clock that says which day "today" is, and the parsed month files kept
// between requests.
struct ServeData
{
    DataFolder data;
    const Clock *clock = nullptr;
    ReportMonthCache *months = nullptr;
};

// GET /api/v1/weighings (and .csv): the report's list for its filters, a
// page of it and its totals; GET /api/v1/weighings/{id} and what belongs
// to one weighing.
void add_weighing_routes(ApiServer &server, const ServeData &serve);

// A listed weighing's id in the API: its monthly file's key (second time,
// number, registration, first time), opaque to the client.
QString weighing_id(const QString &weight_doc, const QString &registry, const QDateTime &time_in,
                    const QDateTime &time_out);
