/*
 * Answers GET /api/v1/webhooks by joining two files: webhooki.ini gives the addresses and their
 * order, and the webhook state file gives what the sending process last wrote of each. An address
 * missing from the state file is listed as "unknown" with zero counts. An address only in the
 * state file is not listed. Either file failing to read turns the whole answer into 503.
 */
#include "core/serve/webhooks_api.h"

#include "core/serve/api_server.h"
#include "core/serve/query_params.h"
#include "core/webhooks/webhook_config.h"
#include "core/webhooks/webhook_state.h"
#include "core/weighing/weighing_json.h"

#include <QJsonArray>

namespace {

using Status = QHttpServerResponse::StatusCode;

QJsonValue time_value(const QDateTime &t)
{
    // An unset time becomes JSON null rather than an empty string, so a client can tell "never"
    // from a value.
    return t.isValid() ? QJsonValue(json_time_text(t.toLocalTime())) : QJsonValue::Null;
}

// The checks run in order, so a set-aside address never shows as failing. An error at or after the
// last delivery means failing. For example, an error at 10:05 after a delivery at 10:00 is
// failing, and equal times also count as failing.
QString state_name(const WebhookAddressState &a, bool known)
{
    if (!known)
        return QStringLiteral("unknown"); // no sender has written of it yet
    if (a.stopped())
        return QStringLiteral("set_aside");
    if (a.last_error_time.isValid() &&
        (!a.last_delivery.isValid() || a.last_error_time >= a.last_delivery))
        return QStringLiteral("failing");
    return a.waiting > 0 ? QStringLiteral("sending") : QStringLiteral("delivered");
}

QHttpServerResponse webhook_states(const ServeData &serve, const ApiRequest &request)
{
    QueryParams params(request.query);
    if (!params.error().isEmpty())
        return json_error(Status::BadRequest, params.error());
    WebhookConfig config;
    QString error;
    // Only a damaged file refuses the request; any other status carries on with whatever was read
    // into `config`.
    if (webhook_config_read(serve.data.file(WebhookConfig::file_name()), &config, &error) ==
        WebhookConfigStatus::Damaged)
        return json_error(Status::ServiceUnavailable, error);
    WebhookStates states;
    if (const Result read = webhook_states_read(serve.data.dir, &states); read.failed())
        return json_error(Status::ServiceUnavailable, read.error.text());
    QJsonArray addresses;
    for (const QString &url : std::as_const(config.urls)) {
        WebhookAddressState a;
        bool known = false;
        // There is no break, so if the state file names an address twice, its last entry wins.
        for (const WebhookAddressState &s : std::as_const(states.addresses))
            if (s.url == url) {
                a = s;
                known = true;
            }
        addresses.append(QJsonObject{
            {QStringLiteral("url"), url},
            {QStringLiteral("state"), state_name(a, known)},
            {QStringLiteral("waiting"), a.waiting},
            {QStringLiteral("delivered"), a.delivered},
            {QStringLiteral("set_aside"), a.set_aside},
            {QStringLiteral("last_delivery"), time_value(a.last_delivery)},
            {QStringLiteral("last_error"),
             a.last_error.isEmpty() ? QJsonValue::Null : QJsonValue(a.last_error)},
            {QStringLiteral("last_error_time"), time_value(a.last_error_time)},
            {QStringLiteral("failing_since"), time_value(a.failing_since)},
            {QStringLiteral("set_aside_at"), time_value(a.stopped_at)},
            {QStringLiteral("set_aside_reason"),
             a.stopped() ? QJsonValue(a.stopped_reason) : QJsonValue::Null},
        });
    }
    // "written" is when the sender last wrote the state file, or null if it never has.
    return json_response(QJsonObject{
        {QStringLiteral("written"), time_value(states.written)},
        {QStringLiteral("addresses"), addresses},
    });
}

} // namespace

void add_webhook_routes(ApiServer &server, const ServeData &serve)
{
    server.add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/webhooks"),
                     [serve](const ApiRequest &r) { return webhook_states(serve, r); });
}
