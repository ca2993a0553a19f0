/*
 * Gathers the routes of both serve modes: the local mode reads the data folder through one
 * snapshot per request, and the remote mode adds only its remote routes and the description.
 */
#include "core/serve/serve_routes.h"

#include "core/serve/api_server.h"
#include "core/serve/lists_api.h"
#include "core/serve/remote_weighings.h"
#include "core/serve/serve_snapshot.h"
#include "core/serve/webhooks_api.h"
#include "core/serve/weighings_api.h"

#include <QFile>

// Returns empty bytes when the built-in resource cannot be opened, and the route still answers
// with them.
QByteArray openapi_document()
{
    QFile file(QStringLiteral(":/serve/openapi.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {

void add_description_route(ApiServer &server)
{
    server.add_route(QHttpServerRequest::Method::Get, QStringLiteral("/api/v1/openapi.json"),
                     [](const ApiRequest &) {
                         return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                                    openapi_document());
                     });
}

} // namespace

void add_serve_routes(ApiServer &server, const ServeData &serve)
{
    add_weighing_routes(server, serve);
    add_list_routes(server, serve);
    add_webhook_routes(server, serve);
    // The wrap comes after the three data groups and before the description route, which reads
    // only a built-in resource. `serve` is taken by reference, so it must outlive every call of
    // the wrapper.
    server.wrap_handlers(
        [&serve](ApiHandler handler) { return read_through_snapshot(serve, std::move(handler)); });
    add_description_route(server);
}

void add_remote_serve_routes(ApiServer &server, RemoteWeighings *remote, const Clock *clock)
{
    add_remote_routes(server, remote, clock);
    add_description_route(server);
}
