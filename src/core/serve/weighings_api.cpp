#include "core/serve/weighings_api.h"

#include "core/report/report_csv.h"
#include "core/serve/api_server.h"
#include "core/serve/query_params.h"
#include "core/settings/config_file.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/station/clock.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_json.h"

#include <QJsonArray>

namespace {

using Status = QHttpServerResponse::StatusCode;

QJsonValue units_value(qint64 units, int decimals)
{
    return units_text(units, decimals).toDouble();
}

QString row_kind(const ReportRow &row)
{
    w_record r;
    r.time_in = row.time_in;
    r.time_out = row.time_out;
    r.weight_in = row.weight_in;
    r.weight_out = row.weight_out;
    return weighing_kind_name(r);
}

QJsonValue optional_units(double value, int decimals)
{
    if (value == w_record::kNone)
        return QJsonValue::Null;
    return units_value(mass_units(value, decimals), decimals);
}

// A listed weighing: the fields the report reads (the whole record is at
// its id).
QJsonObject row_json(const ReportRow &row, int decimals)
{
    return QJsonObject{
        {QStringLiteral("id"),
         weighing_id(row.weight_doc, row.registry, row.time_in, row.time_out)},
        {QStringLiteral("number"), row.weight_doc},
        {QStringLiteral("kind"), row_kind(row)},
        {QStringLiteral("registration"), row.registry},
        {QStringLiteral("first_time"), json_time_text(row.time_in)},
        {QStringLiteral("second_time"), json_time_text(row.time_out)},
        {QStringLiteral("first_mass"), units_value(mass_units(row.weight_in, decimals), decimals)},
        {QStringLiteral("second_mass"),
         units_value(mass_units(row.weight_out, decimals), decimals)},
        {QStringLiteral("packaging_mass"), optional_units(row.weight_dirty, decimals)},
        {QStringLiteral("net_mass"), units_value(mass_units(row.weight_net, decimals), decimals)},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), row.client_name}}},
        {QStringLiteral("material"), QJsonObject{{QStringLiteral("code"), row.material_code},
                                                 {QStringLiteral("name"), row.material_name}}},
        {QStringLiteral("gross_price"), optional_units(row.price_gross, 2)},
        {QStringLiteral("gross_value"), optional_units(row.total_price_gross, 2)},
        {QStringLiteral("driver"), row.driver},
        {QStringLiteral("remarks"), row.info},
        {QStringLiteral("packaging"), row.box_name},
        {QStringLiteral("changed"), row.update_info},
    };
}

QJsonObject totals_json(const Report &report)
{
    const ReportTotals &t = report.totals;
    const int d = report.decimals;
    return QJsonObject{
        {QStringLiteral("count"), qint64(report.rows.size())},
        {QStringLiteral("first_mass"), units_value(t.weight_in, d)},
        {QStringLiteral("second_mass"), units_value(t.weight_out, d)},
        {QStringLiteral("packaging_mass"), units_value(t.weight_dirty, d)},
        {QStringLiteral("net_mass"), units_value(t.weight_net, d)},
        {QStringLiteral("gross_value"), units_value(t.total_gross, 2)},
    };
}

QHttpServerResponse list_weighings(const ServeData &serve, const ApiRequest &request, bool csv)
{
    QueryParams params(request.query);
    ReportFilter filter;
    const QDate today = serve.clock->now().date();
    filter.from = params.date(QStringLiteral("from"), today);
    filter.to = params.date(QStringLiteral("to"),
                            filter.from.isValid() ? std::max(today, filter.from) : today);
    filter.client = params.text(QStringLiteral("client"));
    filter.material = params.text(QStringLiteral("material"));
    filter.registration = params.text(QStringLiteral("registration"));
    filter.driver = params.text(QStringLiteral("driver"));
    filter.kind = WeighingKind(
        params.choice(QStringLiteral("kind"), {QStringLiteral("all"), QStringLiteral("loading"),
                                               QStringLiteral("unloading")}));
    const int limit = params.integer(QStringLiteral("limit"), 100, 1, 1000);
    const int offset = params.integer(QStringLiteral("offset"), 0, 0, INT_MAX);
    params.choice(QStringLiteral("format"), {QStringLiteral("json"), QStringLiteral("csv")});
    if (!params.error().isEmpty())
        return json_error(Status::BadRequest, params.error());
    if (filter.from > filter.to)
        return json_error(Status::BadRequest,
                          QStringLiteral("parameter 'from': the first day is after 'to'"));
    if (params.text(QStringLiteral("format")) == QLatin1String("csv"))
        csv = true;
    normalise_filter_texts(&filter);

    Settings settings;
    if (const Result config = config_load(settings, serve.data.konfig(), {}); !config.ok())
        return json_error(Status::ServiceUnavailable, config.error.text());
    Report report;
    if (const Result generated = generate_report(
            serve.data, filter, settings.Ilosc_miejsc_dziesietnych, &report, serve.months);
        !generated.ok())
        return json_error(Status::ServiceUnavailable, generated.error.text());

    if (csv) {
        // The whole list, as `waga report --format csv` writes it.
        MessageTable messages;
        translate_messages(messages, serve.data);
        ReportWords words(messages);
        translate_report_words(InterfaceTexts::read(serve.data), &words);
        return QHttpServerResponse(QByteArrayLiteral("text/csv; charset=utf-8"),
                                   report_csv(report, words));
    }
    QJsonArray rows;
    const qsizetype end = std::min<qsizetype>(report.rows.size(), qsizetype(offset) + limit);
    for (qsizetype i = offset; i < end; ++i)
        rows.append(row_json(report.rows[i], report.decimals));
    return json_response(QJsonObject{
        {QStringLiteral("from"), filter.from.toString(Qt::ISODate)},
        {QStringLiteral("to"), filter.to.toString(Qt::ISODate)},
        {QStringLiteral("total_count"), qint64(report.rows.size())},
        {QStringLiteral("offset"), offset},
        {QStringLiteral("limit"), limit},
        {QStringLiteral("totals"), totals_json(report)},
        {QStringLiteral("weighings"), rows},
    });
}

} // namespace

QString weighing_id(const QString &weight_doc, const QString &registry, const QDateTime &time_in,
                    const QDateTime &time_out)
{
    const QString key = datetime_text(time_out) + QChar(0x1f) + weight_doc + QChar(0x1f) +
                        registry + QChar(0x1f) + datetime_text(time_in);
    return QString::fromLatin1(
        key.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void add_weighing_routes(ApiServer &server, const ServeData &serve)
{
    using Method = QHttpServerRequest::Method;
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings"),
                     [serve](const ApiRequest &r) { return list_weighings(serve, r, false); });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings.csv"),
                     [serve](const ApiRequest &r) { return list_weighings(serve, r, true); });
}
