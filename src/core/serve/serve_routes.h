#pragma once

#include "core/serve/serve_data.h"

#include <QByteArray>

class ApiServer;

// Every route of `waga serve`, added to the server before it listens.
void add_serve_routes(ApiServer &server, const ServeData &serve);

// The API's description (OpenAPI 3), served at /api/v1/openapi.json.
QByteArray openapi_document();
