#pragma once

#include "core/serve/serve_data.h"

#include <QDateTime>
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
