#pragma once

#include "core/serve/serve_data.h"

#include <QByteArray>

class ApiServer;
class RemoteWeighings;

// Every route of `waga serve`, added to the server before it listens.
void add_serve_routes(ApiServer &server, const ServeData &serve);

// The routes of `waga serve --remote`: the weighings of every site of the
// remote log's database.
void add_remote_serve_routes(ApiServer &server, RemoteWeighings *remote, const Clock *clock);

// The API's description (OpenAPI 3), served at /api/v1/openapi.json.
QByteArray openapi_document();
