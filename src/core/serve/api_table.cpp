#include "core/serve/api_table.h"

#include <algorithm>
#include <climits>

namespace {

void append_field(QString *line, const QString &text)
{
    const bool quoted = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    if (!quoted) {
        line->append(text);
        return;
    }
    line->append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            line->append(QLatin1Char('"'));
        line->append(c);
    }
    line->append(QLatin1Char('"'));
}

void append_line(QByteArray *out, const QStringList &cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line.append(QLatin1Char(','));
        append_field(&line, cells[i]);
    }
    line.append(QStringLiteral("\r\n"));
    out->append(line.toUtf8());
}

} // namespace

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
    append_line(&out, columns);
    for (const QStringList &row : cells)
        append_line(&out, row);
    return out;
}

QHttpServerResponse csv_response(const QByteArray &bytes)
{
    return QHttpServerResponse(QByteArrayLiteral("text/csv; charset=utf-8"), bytes);
}
