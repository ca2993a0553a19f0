/*
 * Serves four read-only tables under /api/v1/: the yard's weighings, clients, materials and
 * vehicles. Each table has a JSON route and a ".csv" route. For each request, list reads the
 * query's search, page and format, then runs the table's reader. The reader fills one ApiTable
 * with column names, JSON items and CSV cells in the same column order. The answer is either the
 * whole table as CSV or a page of items under the table's name. Both routes pass the answer
 * through with_entity_tag.
 */
#include "core/serve/lists_api.h"

#include "core/masterdata/master_lists.h"
#include "core/serve/api_table.h"
#include "core/store/record_scan.h"
#include "core/store/text_filter.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_json.h"

#include <functional>

namespace {

using Status = QHttpServerResponse::StatusCode;

// Fills a table from the folder; Failed when a file cannot be read.
using TableReader = std::function<Result(const ServeData &, const QString &search, ApiTable *)>;

// A time of a file in JSON: RFC 3339 with its offset; null when there is
// none; a text the stations wrote by hand as it is.
QJsonValue time_or_text(const QString &text)
{
    // Whitespace alone counts as no time: JSON gets null, while the CSV cell keeps the text as it
    // is.
    if (text.trimmed().isEmpty())
        return QJsonValue::Null;
    QDateTime t;
    return parse_datetime(text, &t) ? QJsonValue(json_time_text(t)) : QJsonValue(text);
}

QJsonValue number_or_text(const QString &text)
{
    bool ok = false;
    // Example: "12.5" becomes the number 12.5, while "" or any non-numeric text stays a string, so
    // a tare that was never set does not turn into 0.
    const double value = text.toDouble(&ok);
    return ok ? QJsonValue(value) : QJsonValue(text);
}

Result read_yard(const ServeData &serve, const QString &search, ApiTable *table)
{
    int decimals = 0;
    // The configured number of decimals of a mass shapes both the JSON and the CSV, so without it
    // no table is made.
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return config;
    table->columns = {"number",   "registration", "first_time", "first_mass", "client",
                      "material", "driver",       "remarks",    "operator"};
    const QString wanted = filter_key(search);
    const Result read = scan_records(serve.data.plac(), [&](const w_record &r) {
        // The search matches the registration only, compared by filter_key on both sides, so a
        // partial registration finds every record that contains it; returning true keeps the scan
        // going.
        if (!wanted.isEmpty() && !filter_key(r.registry).contains(wanted))
            return true;
        table->items.append(weighing_json(r, decimals));
        // CSV keeps the wall clock as a spreadsheet reads it, without a zone.
        table->cells.append({r.weight_doc, r.registry,
                             r.time_in.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                             mass_text(r.weight_in, decimals), r.client_name, r.material_name,
                             r.driver, r.info, r.operator_name});
        return true;
    });
    // Any outcome of the scan short of failure is reported as done, so list answers with whatever
    // rows were gathered.
    return read.failed() ? read : Result::done();
}

Result read_clients(const ServeData &serve, const QString &search, ApiTable *table)
{
    QList<ClientRow> rows;
    if (const Result read = read_client_rows(serve.data.klient(), search, &rows); read.failed())
        return read;
    table->columns = {"code", "name", "short_name", "address", "phone", "tax_id", "regon"};
    for (const ClientRow &row : rows) {
        const client_record &c = row.client;
        const QStringList cells = {c.code, c.name, c.shortname, c.address, c.phone, c.nip, c.regon};
        QJsonObject item;
        // The JSON keys come from columns by position, so the cells must stay in the same order as
        // the column names set just above.
        for (qsizetype i = 0; i < cells.size(); ++i)
            item.insert(table->columns[i], cells[i]);
        table->items.append(item);
        table->cells.append(cells);
    }
    return Result::done();
}

Result read_materials(const ServeData &serve, const QString &search, ApiTable *table)
{
    int decimals = 0;
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return config;
    QList<MaterialRow> rows;
    if (const Result read = read_material_rows(serve.data.material(), search, &rows); read.failed())
        return read;
    table->columns = {"code",  "name",      "net_price", "vat",      "gross_price",
                      "stock", "min_stock", "observed",  "card_code"};
    for (const MaterialRow &row : rows) {
        const m_record &m = row.material;
        const QStringList cells = {m.code,
                                   m.name,
                                   money_text(m.price_net),
                                   m.vat,
                                   money_text(m.price_gross),
                                   mass_text(m.stock, decimals),
                                   mass_text(m.min_stock, decimals),
                                   m.observed ? QStringLiteral("true") : QStringLiteral("false"),
                                   QString::number(m.card_code)};
        // The JSON numbers are parsed from the same formatted texts as the CSV cells, so both
        // formats carry the same rounding; card_code stays a string in both.
        table->items.append(QJsonObject{
            {"code", m.code},
            {"name", m.name},
            {"net_price", money_text(m.price_net).toDouble()},
            {"vat", m.vat},
            {"gross_price", money_text(m.price_gross).toDouble()},
            {"stock", mass_text(m.stock, decimals).toDouble()},
            {"min_stock", mass_text(m.min_stock, decimals).toDouble()},
            {"observed", m.observed},
            {"card_code", QString::number(m.card_code)},
        });
        table->cells.append(cells);
    }
    return Result::done();
}

Result read_vehicles(const ServeData &serve, const QString &search, ApiTable *table)
{
    int decimals = 0;
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return config;
    QList<VehicleRow> rows;
    if (const Result read = read_vehicle_rows(serve.data, search, decimals, &rows); read.failed())
        return read;
    table->columns = {"registration", "driver",         "client_code",   "client_short_name",
                      "client_name",  "client_address", "client_tax_id", "client_regon",
                      "tare",         "tare_time",      "card"};
    for (const VehicleRow &row : rows) {
        const QStringList cells = row.cells();
        QJsonObject item;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // The indexes are compared with VehicleColumn, so the column names above must follow
            // the order of VehicleColumn and of row.cells().
            const QJsonValue value = i == int(VehicleColumn::Tare)       ? number_or_text(cells[i])
                                     : i == int(VehicleColumn::TareTime) ? time_or_text(cells[i])
                                                                         : QJsonValue(cells[i]);
            item.insert(table->columns[i], value);
        }
        table->items.append(item);
        table->cells.append(cells);
    }
    return Result::done();
}

QHttpServerResponse list(const ServeData &serve, const ApiRequest &request, const QString &name,
                         const TableReader &reader, bool csv)
{
    QueryParams params(request.query);
    const QString search = params.text(QStringLiteral("search"));
    const Page page = read_page(params);
    // Index 1 is "csv": format=csv turns a JSON route into CSV, but format=json cannot turn the
    // ".csv" route back into JSON.
    if (params.choice(QStringLiteral("format"), {QStringLiteral("json"), QStringLiteral("csv")}) ==
        1)
        csv = true;
    // Parameter errors are checked only after search, page and format are all read, so any one of
    // them yields 400 before the folder is touched.
    if (!params.error().isEmpty())
        return json_error(Status::BadRequest, params.error());
    ApiTable table;
    // A file that cannot be read answers 503 with the reader's error text; the table is not partly
    // served.
    if (const Result read = reader(serve, search, &table); read.failed())
        return json_error(Status::ServiceUnavailable, read.error.text());
    // The CSV answer holds every matching row, since the page is applied to the JSON items only.
    if (csv)
        return csv_response(csv_bytes(table.columns, table.cells));
    return page_response(table.items, page, name);
}

void add(ApiServer &server, const ServeData &serve, const QString &path_name, const QString &name,
         const TableReader &reader)
{
    using Method = QHttpServerRequest::Method;
    const QString path = QStringLiteral("/api/v1/") + path_name;
    server.add_route(Method::Get, path, [=](const ApiRequest &r) {
        return with_entity_tag(r, list(serve, r, name, reader, false));
    });
    // The same reader and name serve both paths, so the two formats list the same rows.
    server.add_route(Method::Get, path + QStringLiteral(".csv"), [=](const ApiRequest &r) {
        return with_entity_tag(r, list(serve, r, name, reader, true));
    });
}

} // namespace

void add_list_routes(ApiServer &server, const ServeData &serve)
{
    add(server, serve, QStringLiteral("yard"), QStringLiteral("weighings"), read_yard);
    add(server, serve, QStringLiteral("clients"), QStringLiteral("clients"), read_clients);
    add(server, serve, QStringLiteral("materials"), QStringLiteral("materials"), read_materials);
    add(server, serve, QStringLiteral("vehicles"), QStringLiteral("vehicles"), read_vehicles);
}
