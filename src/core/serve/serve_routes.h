#pragma once

#include "core/serve/weighings_api.h"

class ApiServer;

// Every route of `waga serve`, added to the server before it listens.
void add_serve_routes(ApiServer &server, const ServeData &serve);
