/*
 * Serves the weighings API: a filtered list as a JSON page or as the whole CSV, one weighing with
 * its entries, pictures, check code and mail, its picture list and picture bytes, and its journal
 * check. A weighing is named by an id that is the base64url form of its second time, document
 * number, registration and first time, joined by U+001F. Decoding the id picks the monthly file
 * from the second time and scans it for the record matching all four texts. The list goes through
 * the report cache when `serve.reports` is set, and otherwise generates a report.
 */
#include "core/serve/weighings_api.h"

#include "core/devices/weighing_pictures.h"
#include "core/journal/journal_verify.h"
#include "core/mail/mail_outbox.h"
#include "core/report/report.h"
#include "core/report/report_csv.h"
#include "core/serve/api_table.h"
#include "core/serve/report_cache.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/station/clock.h"
#include "core/store/record_file.h"
#include "core/store/record_scan.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/store/weighing_journal.h"
#include "core/weighing/weighing_json.h"

#include <QFileInfo>
#include <QJsonArray>

#include <climits>

namespace {

using Status = QHttpServerResponse::StatusCode;

// The mass goes through `units_text` and back to a number, so the JSON value carries the same
// rounding as the text form.
QJsonValue units_value(qint64 units, int decimals)
{
    return units_text(units, decimals).toDouble();
}

// Only the two times and two masses are copied; every other field of the record stays at its
// default.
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
    // `w_record::kNone` marks a value that was never entered, and it is given as null rather than
    // as zero.
    if (value == w_record::kNone)
        return QJsonValue::Null;
    return units_value(mass_units(value, decimals), decimals);
}

// A listed weighing: the fields the report reads (the whole record is at
// its id).
} // namespace

// The latest mail of the weighing's document to its client: null when none
// was queued (or the outboxes cannot be read now).
static QJsonValue mail_json(const QString &data_dir, const w_record &record)
{
    // Any failure to read the mail outboxes gives null, so the weighing itself is still answered.
    QHash<QString, MailStatus> status;
    if (!read_mail_status(data_dir, &status).ok())
        return QJsonValue::Null;
    // Mail is keyed by document number and first time.
    const auto it = status.constFind(mail_weighing_key(record.weight_doc, record.time_in));
    if (it == status.constEnd())
        return QJsonValue::Null;
    static const QHash<MailState, QString> states = {
        {MailState::Waiting, QStringLiteral("waiting")},
        {MailState::Sending, QStringLiteral("sending")},
        {MailState::Sent, QStringLiteral("sent")},
        {MailState::Refused, QStringLiteral("refused")},
        {MailState::Unknown, QStringLiteral("unknown")}};
    // A state missing from the table would come out as an empty string.
    QJsonObject mail{{QStringLiteral("state"), states.value(it->outcome.state)},
                     {QStringLiteral("correction"), it->item.correction},
                     {QStringLiteral("to"), QJsonArray::fromStringList(it->item.addresses)}};
    // "at" and "words" appear only when the outcome has them.
    if (it->outcome.at.isValid())
        mail.insert(QStringLiteral("at"),
                    it->outcome.at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (!it->outcome.words.isEmpty())
        mail.insert(QStringLiteral("words"), it->outcome.words);
    return mail;
}

// The id is built from the row's fields with `weighing_id`, so it is the same id that
// `find_weighing` decodes. Prices always use two decimals, whatever the mass decimals are.
QJsonObject weighing_row_json(const ReportRow &row, int decimals)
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

// The totals are already in units, so they skip `mass_units`. The count covers every row of the
// report, not just the page.
QJsonObject report_totals_json(const Report &report)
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

// Returns false with `query->error` set; the caller answers 400 with it.
bool read_weighings_query(QueryParams &params, const QDate &today, WeighingsQuery *query)
{
    ReportFilter &filter = query->filter;
    // One day given alone is the range; neither is today.
    const QDate from = params.date(QStringLiteral("from"), QDate());
    const QDate to = params.date(QStringLiteral("to"), QDate());
    // When only "to" is given, it becomes both ends. When neither is given, both ends are today.
    filter.from = from.isValid() ? from : to.isValid() ? to : today;
    filter.to = to.isValid() ? to : filter.from;
    filter.client = params.text(QStringLiteral("client"));
    filter.material = params.text(QStringLiteral("material"));
    filter.registration = params.text(QStringLiteral("registration"));
    filter.driver = params.text(QStringLiteral("driver"));
    // The choice index is cast to `WeighingKind`, so 0 gives all, 1 loading and 2 unloading, and
    // the enum's order must follow this list.
    filter.kind = WeighingKind(
        params.choice(QStringLiteral("kind"), {QStringLiteral("all"), QStringLiteral("loading"),
                                               QStringLiteral("unloading")}));
    query->page = read_page(params);
    // Only index 1 sets csv and nothing clears it, so the .csv route stays CSV even when
    // format=json is given.
    if (params.choice(QStringLiteral("format"), {QStringLiteral("json"), QStringLiteral("csv")}) ==
        1)
        query->csv = true;
    // Every parameter is read before this check, so an error from any of them stops the request
    // here.
    if (!params.error().isEmpty()) {
        query->error = params.error();
        return false;
    }
    // This can only happen when both ends were given.
    if (filter.from > filter.to) {
        query->error = QStringLiteral("parameter 'from': the first day is after 'to'");
        return false;
    }
    // One request reads at most this many months' files: a longer list is
    // asked for in parts, so no one request holds the others up for long.
    const int months =
        (filter.to.year() - filter.from.year()) * 12 + filter.to.month() - filter.from.month() + 1;
    if (months > kMostMonths) {
        query->error = QStringLiteral("parameter 'to': %1 to %2 spans %3 months; one request "
                                      "covers at most %4 months (10 years): ask for it in parts")
                           .arg(filter.from.toString(Qt::ISODate), filter.to.toString(Qt::ISODate))
                           .arg(months)
                           .arg(kMostMonths);
        return false;
    }
    // Texts are normalised only after the query has passed every check.
    normalise_filter_texts(&filter);
    return true;
}

namespace {

QHttpServerResponse list_weighings(const ServeData &serve, const ApiRequest &request, bool csv)
{
    QueryParams params(request.query);
    WeighingsQuery query;
    query.csv = csv;
    // Today comes from the served clock, not the system date.
    if (!read_weighings_query(params, serve.clock->now().date(), &query))
        return json_error(Status::BadRequest, query.error);
    const ReportFilter &filter = query.filter;
    const Page &page = query.page;
    csv = query.csv;

    int decimals = 0;
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return json_error(Status::ServiceUnavailable, config.error.text());
    std::shared_ptr<const Report> kept;
    Report fresh;
    // `kept` holds the cached report alive while the response is built. Without a cache, `fresh`
    // is filled instead, and `report` below picks whichever was set.
    const Result generated =
        serve.reports ? serve.reports->report(serve, filter, decimals, &kept)
                      : generate_report(serve.data, filter, decimals, &fresh, serve.months);
    if (!generated.ok())
        return json_error(Status::ServiceUnavailable, generated.error.text());
    const Report &report = kept ? *kept : fresh;

    // The CSV ignores offset and limit and holds every row.
    if (csv) {
        // The whole list, as `waga report --format csv` writes it.
        MessageTable messages;
        translate_messages(messages, serve.data);
        ReportWords words(messages);
        translate_report_words(InterfaceTexts::read(serve.data), &words);
        return csv_response(report_csv(report, words));
    }
    QJsonArray rows;
    // `end` is clamped to the row count. For example, 25 rows with offset 20 and limit 10 give
    // rows 20 to 24, and an offset past the end gives an empty page.
    const qsizetype end =
        std::min<qsizetype>(report.rows.size(), qsizetype(page.offset) + page.limit);
    for (qsizetype i = page.offset; i < end; ++i)
        rows.append(weighing_row_json(report.rows[i], report.decimals));
    return json_response(QJsonObject{
        {QStringLiteral("from"), filter.from.toString(Qt::ISODate)},
        {QStringLiteral("to"), filter.to.toString(Qt::ISODate)},
        {QStringLiteral("total_count"), qint64(report.rows.size())},
        {QStringLiteral("offset"), page.offset},
        {QStringLiteral("limit"), page.limit},
        {QStringLiteral("totals"), report_totals_json(report)},
        {QStringLiteral("weighings"), rows},
    });
}

struct WeighingKey
{
    QString time_out;
    QString weight_doc;
    QString registry;
    QString time_in;
};

bool decode_id(const QString &id, WeighingKey *key)
{
    // Any character outside base64url makes decoding fail, and the id is refused as 400. A
    // non-Latin-1 character becomes '?', which also fails.
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    // Exactly four fields are needed. An empty id, or one whose text holds an extra U+001F, gives
    // a different count and is refused.
    const QStringList parts = QString::fromUtf8(*decoded).split(QChar(0x1f));
    if (parts.size() != 4)
        return false;
    QDateTime out;
    // Only the second time is parsed, because it chooses the monthly file; the other fields are
    // compared as text.
    if (!parse_datetime(parts[0], &out))
        return false;
    *key = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// The weighing an id names, read whole from its monthly file. The response
// is set when it cannot be given.
bool find_weighing(const ServeData &serve, const QString &id, w_record *found, QString *path,
                   std::optional<QHttpServerResponse> *refusal)
{
    WeighingKey key;
    if (!decode_id(id, &key)) {
        *refusal =
            json_error(Status::BadRequest, QStringLiteral("'%1' is not a weighing id").arg(id));
        return false;
    }
    *path = month_file_path_of_text(serve.data, key.time_out);
    bool matched = false;
    // The callback returns false to stop the scan at the first match, and true to read on.
    const Result read = scan_records(*path, [&](const w_record &r) {
        if (r.weight_doc == key.weight_doc && r.registry == key.registry &&
            datetime_text(r.time_in) == key.time_in && datetime_text(r.time_out) == key.time_out) {
            *found = r;
            matched = true;
            return false;
        }
        return true;
    });
    // A file that cannot be read gives 503, while a readable file without the record gives 404.
    if (read.failed()) {
        *refusal = json_error(Status::ServiceUnavailable, read.error.text());
        return false;
    }
    if (!matched) {
        *refusal = json_error(Status::NotFound, QStringLiteral("no such weighing"));
        return false;
    }
    return true;
}

struct NamedWeighing
{
    QString id;
    w_record record;
    QString path; // its monthly file
};

// The weighing a route's id names; otherwise the answer to give instead
// (a query the route does not take, an id that names none).
std::optional<QHttpServerResponse>
find_named_weighing(const ServeData &serve, const ApiRequest &request, NamedWeighing *named)
{
    // These routes take no query parameters of their own, so any error that QueryParams reports is
    // refused as 400.
    QueryParams params(request.query);
    if (!params.error().isEmpty())
        return json_error(Status::BadRequest, params.error());
    named->id = request.params.value(QStringLiteral("id"));
    std::optional<QHttpServerResponse> refusal;
    if (!find_weighing(serve, named->id, &named->record, &named->path, &refusal))
        return refusal;
    return std::nullopt;
}

QString picture_url(const QString &id, const QString &file)
{
    // Only the file name is used, percent-encoded, so a name with spaces or slashes stays a single
    // path segment.
    return QStringLiteral("/api/v1/weighings/%1/pictures/%2")
        .arg(id, QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).fileName())));
}

QJsonArray pictures_json(const ServeData &serve, const QString &id, const w_record &record)
{
    QJsonArray pictures;
    for (const QString &file : weighing_picture_files(serve.data, record)) {
        const QString name = QFileInfo(file).fileName();
        pictures.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("stage"), name.contains(QLatin1String("_first_"))
                                          ? QStringLiteral("first")
                                          : QStringLiteral("second")},
            {QStringLiteral("url"), picture_url(id, file)},
        });
    }
    return pictures;
}

QHttpServerResponse one_weighing(const ServeData &serve, const ApiRequest &request)
{
    NamedWeighing named;
    if (auto refusal = find_named_weighing(serve, request, &named))
        return std::move(*refusal);
    const QString &id = named.id;
    const w_record &record = named.record;
    const QString &path = named.path;
    int decimals = 0;
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return json_error(Status::ServiceUnavailable, config.error.text());
    Entries entries;
    // The entries are those of the same document and registration, read from the same monthly
    // file.
    if (const Result read = read_entries(path, record.weight_doc, record.registry, &entries);
        read.failed())
        return json_error(Status::ServiceUnavailable, read.error.text());
    QJsonObject body = weighing_json(record, decimals);
    body.insert(QStringLiteral("id"), id);
    QJsonArray list;
    for (const w_record &entry : std::as_const(entries.entries))
        list.append(weighing_json(entry, decimals));
    body.insert(QStringLiteral("entries"), list);
    body.insert(QStringLiteral("pictures"), pictures_json(serve, id, record));
    // The check code depends on the mass decimals, so it is made with the same value the journal
    // check uses.
    body.insert(QStringLiteral("check_code"), weighing_journal::check_code(record, decimals));
    body.insert(QStringLiteral("mail"), mail_json(serve.data.dir, record));
    return json_response(body);
}

QHttpServerResponse weighing_pictures(const ServeData &serve, const ApiRequest &request)
{
    NamedWeighing named;
    if (auto refusal = find_named_weighing(serve, request, &named))
        return std::move(*refusal);
    return json_response(
        QJsonObject{{QStringLiteral("pictures"), pictures_json(serve, named.id, named.record)}});
}

QHttpServerResponse one_picture(const ServeData &serve, const ApiRequest &request)
{
    // This route calls `find_weighing` directly, so its query string is not parsed as the other id
    // routes' is.
    const QString id = request.params.value(QStringLiteral("id"));
    const QString name = request.params.value(QStringLiteral("name"));
    w_record record;
    QString path;
    std::optional<QHttpServerResponse> refusal;
    if (!find_weighing(serve, id, &record, &path, &refusal))
        return std::move(*refusal);
    // Only a picture of this weighing, by its exact name: the name never
    // becomes a path of its own.
    for (const QString &file : weighing_picture_files(serve.data, record)) {
        // The requested name is only compared with the names listed for this weighing; it is never
        // joined to a folder.
        if (QFileInfo(file).fileName() != name)
            continue;
        // The pictures folder is the stations' to fill: a link in it that
        // leads elsewhere is never followed out.
        QByteArray bytes;
        // A file whose real path leads outside the pictures folder fails this read, and it is
        // answered 404 like a missing one.
        if (const Result read = read_file_bytes_inside(file, pictures_folder(serve.data), &bytes);
            !read.ok())
            return json_error(Status::NotFound, QStringLiteral("no such picture"));
        // Every picture is sent as image/jpeg, whatever its bytes are.
        return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), std::move(bytes));
    }
    return json_error(Status::NotFound, QStringLiteral("no such picture"));
}

QHttpServerResponse journal_status(const ServeData &serve, const ApiRequest &request)
{
    NamedWeighing named;
    if (auto refusal = find_named_weighing(serve, request, &named))
        return std::move(*refusal);
    int decimals = 0;
    if (const Result config = mass_decimals(serve, &decimals); !config.ok())
        return json_error(Status::ServiceUnavailable, config.error.text());
    const QString code = weighing_journal::check_code(named.record, decimals);
    CodeCheck check;
    if (const Result checked = check_code(serve.data.dir, code, &check); checked.failed())
        return json_error(Status::ServiceUnavailable, checked.error.text());
    // The names are indexed by `check.outcome`, so their order must match the order of
    // `CodeCheck`'s outcomes.
    static const char *const kStatus[] = {"unchanged", "unjournalled", "changed", "unknown"};
    return json_response(QJsonObject{
        {QStringLiteral("check_code"), code},
        {QStringLiteral("status"), QString::fromLatin1(kStatus[check.outcome])},
        {QStringLiteral("file"), check.file},
        {QStringLiteral("journal"), check.journal},
    });
}

} // namespace

QString weighing_id(const QString &weight_doc, const QString &registry, const QDateTime &time_in,
                    const QDateTime &time_out)
{
    // The second time comes first, and `decode_id` and `weighing_id_month` rely on that order.
    // U+001F separates the fields.
    const QString key = datetime_text(time_out) + QChar(0x1f) + weight_doc + QChar(0x1f) +
                        registry + QChar(0x1f) + datetime_text(time_in);
    // The trailing '=' is left off, and `decode_id` reads the id back without it.
    return QString::fromLatin1(
        key.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives the first day of the month of the weighing's second time, or an invalid date when the id
// does not decode.
QDate weighing_id_month(const QString &id)
{
    WeighingKey key;
    QDateTime out;
    if (!decode_id(id, &key) || !parse_datetime(key.time_out, &out))
        return {};
    return QDate(out.date().year(), out.date().month(), 1);
}

void add_weighing_routes(ApiServer &server, const ServeData &serve)
{
    using Method = QHttpServerRequest::Method;
    // The list, CSV and single-weighing answers go through `with_entity_tag`; the picture and
    // journal routes are answered without it.
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings"),
                     [serve](const ApiRequest &r) {
                         return with_entity_tag(r, list_weighings(serve, r, false));
                     });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings.csv"),
                     [serve](const ApiRequest &r) {
                         return with_entity_tag(r, list_weighings(serve, r, true));
                     });
    server.add_route(
        Method::Get, QStringLiteral("/api/v1/weighings/{id}"),
        [serve](const ApiRequest &r) { return with_entity_tag(r, one_weighing(serve, r)); });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings/{id}/pictures"),
                     [serve](const ApiRequest &r) { return weighing_pictures(serve, r); });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings/{id}/pictures/{name}"),
                     [serve](const ApiRequest &r) { return one_picture(serve, r); });
    server.add_route(Method::Get, QStringLiteral("/api/v1/weighings/{id}/journal"),
                     [serve](const ApiRequest &r) { return journal_status(serve, r); });
}
