#pragma once

#include "core/serve/api_server.h"
#include "core/serve/query_params.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// A list the API answers with: JSON items for a page of it, and the same
// rows as CSV cells for a spreadsheet (the whole list, a header first).
struct ApiTable
{
    QStringList columns;
    QList<QStringList> cells;
    QJsonArray items;
};

// The paging parameters every list takes: limit (1 to 1000, 100 when not
// given) and offset.
struct Page
{
    int limit = 100;
    int offset = 0;
};
Page read_page(QueryParams &params);

// {"total_count", "offset", "limit", "<name>": [the page]} plus `extra`.
QHttpServerResponse page_response(const QJsonArray &items, const Page &page, const QString &name,
                                  const QJsonObject &extra = {});

// UTF-8, comma-separated, CR LF, fields quoted when they hold a comma, a
// quote or a line end: as `waga report --format csv`.
QByteArray csv_bytes(const QStringList &columns, const QList<QStringList> &cells);
QHttpServerResponse csv_response(const QByteArray &bytes);

// "Changed since": a 200 answer gets an ETag, the digest of its body, and a
// request whose If-None-Match names that tag is answered 304 without the
// body. The body is the whole answer (page, totals, CSV), so the tag changes
// exactly when what the client would read does, whichever file changed.
QHttpServerResponse with_entity_tag(const ApiRequest &request, QHttpServerResponse response);
