#include "core/serve/api_table.h"

#include "core/report/report_csv.h"

#include <algorithm>
#include <climits>

Page read_page(QueryParams &params)
{
    Page page;
    page.limit = params.integer(QStringLiteral("limit"), 100, 1, 1000);
    page.offset = params.integer(QStringLiteral("offset"), 0, 0, INT_MAX);
    return page;
}

QHttpServerResponse page_response(const QJsonArray &items, const Page &page, const QString &name,
                                  const QJsonObject &extra)
{
    QJsonArray shown;
    const qsizetype end = std::min<qsizetype>(items.size(), qsizetype(page.offset) + page.limit);
    for (qsizetype i = page.offset; i < end; ++i)
        shown.append(items[i]);
    QJsonObject body = extra;
    body.insert(QStringLiteral("total_count"), qint64(items.size()));
    body.insert(QStringLiteral("offset"), page.offset);
    body.insert(QStringLiteral("limit"), page.limit);
    body.insert(name, shown);
    return json_response(body);
}

QByteArray csv_bytes(const QStringList &columns, const QList<QStringList> &cells)
{
    QByteArray out;
    QString line;
    append_csv_line(&out, &line, columns);
    for (const QStringList &row : cells)
        append_csv_line(&out, &line, row);
    return out;
}

QHttpServerResponse csv_response(const QByteArray &bytes)
{
    return QHttpServerResponse(QByteArrayLiteral("text/csv; charset=utf-8"), bytes);
}
