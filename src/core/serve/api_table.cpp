/*
 * Helpers shared by the list routes: paging parameters, a JSON page of a list, CSV bytes of a
 * whole list, and an ETag with 304 handling for finished 200 answers. A route reads a Page, builds
 * its answer with page_response or csv_response, and with_entity_tag goes last, since it hashes
 * the finished body.
 */
#include "core/serve/api_table.h"

#include "core/report/report_csv.h"

#include <QCryptographicHash>

#include <algorithm>
#include <climits>

Page read_page(QueryParams &params)
{
    Page page;
    // Default, lowest and highest value are handed to QueryParams::integer: limit 100 in 1..1000,
    // offset 0 from 0 up.
    page.limit = params.integer(QStringLiteral("limit"), 100, 1, 1000);
    page.offset = params.integer(QStringLiteral("offset"), 0, 0, INT_MAX);
    return page;
}

QHttpServerResponse page_response(const QJsonArray &items, const Page &page, const QString &name,
                                  const QJsonObject &extra)
{
    QJsonArray shown;
    // The offset is widened before adding, so INT_MAX plus the limit cannot overflow; 250 items at
    // offset 200, limit 100 give end 250 and 50 items, and an offset past the end gives an empty
    // page.
    const qsizetype end = std::min<qsizetype>(items.size(), qsizetype(page.offset) + page.limit);
    for (qsizetype i = page.offset; i < end; ++i)
        shown.append(items[i]);
    QJsonObject body = extra;
    // total_count is the whole list, not the page.
    body.insert(QStringLiteral("total_count"), qint64(items.size()));
    body.insert(QStringLiteral("offset"), page.offset);
    body.insert(QStringLiteral("limit"), page.limit);
    body.insert(name, shown);
    return json_response(body);
}

QByteArray csv_bytes(const QStringList &columns, const QList<QStringList> &cells)
{
    QByteArray out;
    // One line buffer is reused for the header and every row.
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

QHttpServerResponse with_entity_tag(const ApiRequest &request, QHttpServerResponse response)
{
    // Only 200 answers get a tag; errors and other statuses pass unchanged.
    if (response.statusCode() != QHttpServerResponse::StatusCode::Ok)
        return response;
    // The first 32 hex digits of the body's SHA-256, quoted as an entity tag must be.
    const QByteArray tag =
        '"' +
        QCryptographicHash::hash(response.data(), QCryptographicHash::Sha256).toHex().left(32) +
        '"';
    for (const auto &[name, value] : request.http.headers()) {
        if (name.compare("if-none-match", Qt::CaseInsensitive) != 0)
            continue;
        // The header may list several tags separated by commas; "W/" is dropped so a weak tag
        // compares equal to ours, and "*" matches any body.
        for (QByteArray given : value.split(',')) {
            given = given.trimmed();
            if (given.startsWith("W/"))
                given = given.mid(2); // a weak comparison, as RFC 9110 asks of If-None-Match
            if (given == tag || given == "*") {
                // The 304 repeats the tag but carries no body.
                QHttpServerResponse unchanged(QHttpServerResponse::StatusCode::NotModified);
                unchanged.setHeader("ETag", tag);
                return unchanged;
            }
        }
    }
    response.setHeader("ETag", tag);
    return response;
}
